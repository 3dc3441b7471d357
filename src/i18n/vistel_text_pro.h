#pragma once
// The localized label of rich-text labels: everything as VistelText, driving a Text
// that always reads its markup (colours, sizes, the widened spacing). Main thread only.

#include "i18n/vistel_text.h"

namespace vistel {

class VistelTextPro : public VistelText {
    VISTEL_COMPONENT(VistelTextPro)
protected:
    Text* TakeLabel() const override;
};

}  // namespace vistel
