/*
 * Passes a trackable's destruction on to its manager, if it has one.
 */
#include "platform/ar/ar_trackables.h"

#include "platform/ar/ar_managers.h"

namespace vistel {

void ARTrackable::OnDestroy() {
    if (ARTrackableManager* m = m_manager.get()) m->OnTrackableDestroyed(*this);
}

}  // namespace vistel
