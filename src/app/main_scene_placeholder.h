#pragma once
// Stands in for the application controller of the main scene until the controller
// exists: it waits for the configuration as the controller does, lists the grid's
// products in a label, and hides the loader's cache screen, so that "Main" shows.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Text;

class MainScenePlaceholder : public Component {
    VISTEL_COMPONENT(MainScenePlaceholder)
public:
    Ref<Text> productList;
    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;

private:
    Routine WaitForConfig();
};

}  // namespace vistel
