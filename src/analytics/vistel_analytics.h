#pragma once
// The application's user actions as analytics events with stable, URL-safe keys, handed
// to the analytics client. The event operations are class-wide; the client is the one
// this component names, taken when the component first runs. Main thread only.

#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class CountlyBehaviour;
class FieldVisitor;

class VistelAnalytics : public Component {
    VISTEL_COMPONENT(VistelAnalytics)

public:
    Ref<CountlyBehaviour> countly;
    static Ref<CountlyBehaviour> Countly;

    static void SendOpenStore();
    static void SendWelcomeButton();
    static void SendListProducts();
    static void SendCompare(std::string_view name);
    static void SendExtraInfo(std::string_view name);
    static void SendLoadMDE(std::string_view name);
    static void SendLoadProduct(std::string_view name);
    static void SendProductDesign(std::string_view name, std::string_view color);
    static void SendProductFeature(std::string_view name, std::string_view feature);
    static void SendProductVideo(std::string_view name, std::string_view video);
    // Queues the event under its slug, whatever the consent: the client sends only in a session.
    static void SendEvent(std::string_view eventName);
    // Lower case; every character other than a-z, 0-9, white space and "-" becomes one "-";
    // runs of white space become one "-": "product.select.Demo Item" -> "product-select-demo-item".
    static std::string GenerateSlug(std::string_view str);

    static void ResetStatics();

    void Fields(FieldVisitor& v) override;
    // The event operations for buttons: "SendOpenStore", "SendWelcomeButton", "SendListProducts",
    // and those with one name ("SendCompare", "SendExtraInfo", "SendLoadMDE", "SendLoadProduct").
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

protected:
    void Start() override;
};

}  // namespace vistel
