#include "ar/ar_core_apk_check.h"

#include "platform/ar/ar_device.h"
#include "platform/ar/ar_provider.h"
#include "platform/log/log.h"

namespace vistel {

void ARCoreApkCheck::Start() {
    // ArDevice's provider stands for ArCoreApk.getInstance().requestInstall(activity, true)
    // (see platform/ar/ar_provider.h); a failure there is the call's exception.
    auto status = ArDevice::Provider().RequestInstall();
    if (!status) {
        Log::Exception(status.error());
        return;
    }
    Log::Info("ArCoreApk requestInstall : " + *status);
}

}  // namespace vistel
