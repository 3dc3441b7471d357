#include "app/vistel_control.h"

namespace vistel {

float VistelControl::MinRadius = 1;
float VistelControl::MaxRadius = 0;

void VistelControl::ResetStatics() {
    MinRadius = 1;
    MaxRadius = 0;
}

}  // namespace vistel
