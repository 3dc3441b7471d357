#pragma once
// What a grid tile shows and opens: its thumbnail (through the cached image component)
// or its title lines, a spinner while the thumbnail loads, a progress ring while the
// product's content folder or scene archive downloads, and a download badge when the
// product's scene is not on the device and the device is not on a local network.
// A tap opens the product, the multi-device experience or the comparison through the
// application controller. Main thread only.

#include <memory>
#include <string>

#include "platform/core/component.h"

namespace vistel {

class CanvasGroupFade;
class Text;
class UIGridLoader;
class UIGridPanel;
class UISimpleLoader;
class VistelUIGridPanel;
class VistelUIImage;

class UIGridPanelContent : public Component {
    VISTEL_COMPONENT(UIGridPanelContent)
public:
    Ref<VistelUIImage> panelImage;
    Ref<UISimpleLoader> assetLoader;
    Ref<UIGridLoader> loader;
    Ref<Text> upperText, lowerText;
    Ref<UIGridPanel> panel;
    // The tile's record; it shares the configuration's lifetime.
    std::shared_ptr<const VistelUIGridPanel> gridPanel;
    Ref<CanvasGroupFade> downloadInfo;
    // The title lines give way to the thumbnail once it has arrived; a template that shows
    // them as a caption beside the picture keeps them.
    bool hideTitlesWithThumbnail = true;

    void Fields(FieldVisitor& v) override;

    void SetPanelData(std::shared_ptr<const VistelUIGridPanel> record);
    void RefreshOffline();
    void LoadingEnabled(bool load);
    void SetProgress(float progress);
    void StatusEnabled(bool success) { RefreshOffline(); }
    void OnClick();
    void OnSwipe();
    void OnImageReady();

    // The scene the tile opens (product or experience); empty for a comparison.
    const std::string& SceneName() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    // OnClick, OnSwipe (the tile's button and swipe gesture in the template).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    void UpdateThumb();
    void InitProduct();
    void InitCompare();
    void InitEcosystem();
    // The ring follows the download of this tile's content folder while it runs.
    void FollowFolderDownload();
    bool m_followingFolder = false;
};

}  // namespace vistel
