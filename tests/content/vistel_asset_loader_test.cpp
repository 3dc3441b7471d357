// The start-up of the application in its real start-up scene, against a real TLS
// server: asset list, credentials, start-up downloads, configuration merge and
// readiness, the first-run flow, warm and offline starts.

#include <gtest/gtest.h>

#include "app/application_statics.h"
#include "content/startup_fixture.h"
#include "content/vistel_data_file.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_password_modal.h"
#include "platform/device/application.h"
#include "i18n/vistel_language.h"
#include "i18n/vistel_text.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/device/network.h"
#include "platform/net/http_client.h"
#include "platform/input/input.h"
#include "platform/store/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "ui/canvas_group_fade.h"

namespace vistel::test {
namespace {

// A null fade counts as not shown, so a wait can poll it before the object exists.
bool Shown(const CanvasGroupFade* f) { return f && f->FullyShown(); }
// A scene that is found but has not finished loading still counts as not loaded; a wait on this
// ends only when both conditions hold.
bool MainLoaded() {
    Scene* s = SceneManager::GetSceneByName("Main");
    return s && s->isLoaded();
}
// Instance() is dereferenced unchecked, so call this only after Boot. The loader is looked up on
// each call, so a condition that runs after Restart does not hold on to the loader from before it.
VistelAssetLoader& Loader() { return *VistelAssetLoader::Instance(); }

// The object of the button whose stored call is `method` (with that argument).
Object* ButtonCalling(std::string_view method, std::optional<bool> arg = std::nullopt) {
    // The argument tells apart buttons that store the same method: "WelcomeOK" is looked up with
    // true for consent and with false for refusal.
    Button* b = Button::FindCalling(method, arg);
    return b ? b->gameObject() : nullptr;
}

// Steps that several tests share. An ASSERT that fails inside a helper returns from that helper
// only: the failure is recorded, but the calling test runs on from its next line.
class Startup : public StartupTest {
protected:
    // The first-run flow as a person goes through it: a language, then consent.
    void FirstRun(const std::string& language, bool consent) {
        // Each tap waits for its screen to be fully shown, and the helper returns only once Main
        // is loaded. A caller can therefore Restart right afterwards and rely on the flow having
        // been completed.
        ASSERT_TRUE(RunUntil([] { return Shown(Loader().langInitCanvasFade.get()); }));
        Tap(FindWithComponent("VistelLanguageButtonInit", "language", language));
        ASSERT_TRUE(RunUntil([] { return Shown(Loader().welcomeCanvasFade.get()); }));
        Tap(ButtonCalling("WelcomeOK", consent));
        ASSERT_TRUE(RunUntil(MainLoaded));
    }
    // Needs the prompt open or about to open. It returns straight after the tap on the continue
    // button, so the caller has to wait for the outcome: the prompt again after a refusal, or
    // ConfigReady after success.
    void SignIn(const std::string& user, const std::string& password) {
        auto* prompt = VistelPasswordModal::Instance();
        ASSERT_TRUE(RunUntil([&] { return VistelPasswordModal::IsBusy() && Shown(prompt->fade.get()); }));
        Tap(prompt->nameInput->gameObject());
        // A second attempt finds the earlier name still in the field; typing "demo" onto it would
        // give "demodemo". Each Backspace gets its own frame so that the field's text has changed
        // before the loop tests it again. The password field needs no such loop, as it comes back
        // empty.
        while (!prompt->nameInput->text().empty()) {
            Input::PressKey(KeyCode::Backspace);
            Frame();
        }
        Type(user);
        Tap(prompt->passInput->gameObject());
        Type(password);
        Tap(ButtonCalling("OnContinue"));
    }
};

TEST_F(Startup, FirstRunGoesThroughLanguageAndWelcomeToMainThenLaterStartsGoStraightThere) {
    Serve(Catalogue());
    Boot();
    // Readiness does not wait for the person: the configuration is ready while the language and
    // welcome screens are still to be answered, so Main is not loaded at this point.
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    EXPECT_EQ(Application::lowMemory().Count(), 1u) << "the loader listens for low memory";
    EXPECT_TRUE(logs->Has("firstRun : True, for key : k1"));
    EXPECT_EQ(Prefs::GetInt("FirstRunDone_k1"), 1) << "stored before the flow is finished";
    EXPECT_FALSE(MainLoaded());
    FirstRun("EN", true);
    EXPECT_EQ(VistelLanguage::Language(), "EN");
    EXPECT_EQ(Prefs::GetString("vistel_language"), "EN");
    // Consent stores 1 here, and the refusal in a later test stores 0. The default of -1 tells a
    // value that was never written from both.
    EXPECT_EQ(Prefs::GetInt("CountlyOptOut", -1), 1);
    EXPECT_TRUE(logs->Has("VistelAssetLoader Welcome done..."));
    // Taken after Main is loaded, so the difference after the restart counts the second start's
    // requests alone.
    const int served = int(server->Requests().size());

    Restart();
    ASSERT_TRUE(RunUntil(MainLoaded));
    EXPECT_TRUE(logs->Has("firstRun : False, for key : k1"));
    EXPECT_TRUE(logs->Has("VistelAssetLoader firstrun done..."));
    EXPECT_EQ(VistelLanguage::Language(), "EN") << "the stored language comes back";
    EXPECT_EQ(int(server->Requests().size()), served + 1) << "a warm start fetches only the asset list";
}

TEST_F(Startup, TheLoaderSpeaksTheStoredLanguageAndHandsOverWithoutItsMark) {
    Serve(Catalogue());
    Boot();
    FirstRun("EN", true);
    Restart();
    // Before the configuration is read, the scene's own texts are in the stored language.
    Object* tagline = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        // The object is found by its German source text and then judged by what its Text component
        // displays, so the search works whichever language is on screen.
        tagline = FindWithComponent("SceneTexts", "deText", "Produkte erleben");
        return tagline && tagline->GetComponent<Text>()->text == "Experience products";
    }));
    // Guards the point of the test: were the configuration ready by now, the English text might
    // have come from there and not from the scene's own texts.
    EXPECT_FALSE(VistelAssetLoader::ConfigReady());
    // The mark and the loader's texts leave with the text box: the loader fades out over
    // the main scene as a plain cover.
    Object* box = Loader().loaderTextBox.get();
    ASSERT_TRUE(box);
    bool markInBox = false;
    for (Text* t : box->GetComponentsInChildren<Text>(true)) markInBox |= t->text == "VISTEL";
    EXPECT_TRUE(markInBox);
    ASSERT_TRUE(RunUntil(MainLoaded));
    // The box itself is switched off, while the canvas around it must still be active in the
    // hierarchy; the two checks together tell the plain cover from a loader that has already gone.
    EXPECT_FALSE(box->activeSelf());
    EXPECT_TRUE(Loader().loaderCanvas->gameObject()->activeInHierarchy()) << "still fading out over Main";
}

TEST_F(Startup, TermsOfUseOpensTheTermsScreen) {
    Serve(Catalogue());
    Boot();
    ASSERT_TRUE(RunUntil([] { return Shown(Loader().langInitCanvasFade.get()); }));
    Tap(FindWithComponent("VistelLanguageButtonInit", "language", "DE"));
    ASSERT_TRUE(RunUntil([] { return Shown(Loader().welcomeCanvasFade.get()); }));
    Tap(Find("VistelLoader/ScreensCanvas/Welcome/Screen/Links/Terms"));
    ASSERT_TRUE(RunUntil([] { return Shown(Loader().privacyFade.get()); }));
    // Terms belongs to privacyFade and Data to dataFade. Checking that the other screen stayed
    // closed after each tap would catch two links that were swapped.
    EXPECT_FALSE(Shown(Loader().dataFade.get()));
    Tap(Find("VistelLoader/ScreensCanvas/Terms/Screen/Close"));
    // Waits for the fade to be hidden and at rest, so the next tap reaches the welcome screen and
    // the last check is not confused by a Terms screen still on its way out.
    ASSERT_TRUE(RunUntil([] { return Loader().privacyFade->Hidden() && !Loader().privacyFade->Busy(); }));
    Tap(Find("VistelLoader/ScreensCanvas/Welcome/Screen/Links/Data"));
    ASSERT_TRUE(RunUntil([] { return Shown(Loader().dataFade.get()); }));
    EXPECT_FALSE(Shown(Loader().privacyFade.get()));
}

TEST_F(Startup, AChangedFirstRunKeyRunsTheFirstRunFlowAgain) {
    Serve(Catalogue());
    Boot();
    FirstRun("DE", false);
    EXPECT_EQ(Prefs::GetInt("CountlyOptOut", -1), 0);
    // The first run is remembered per key, as in "FirstRunDone_k1", so "k2" has no entry although
    // "k1" has one. The new catalogue must be served before the restart, which fetches the asset
    // list again and thereby sees the change.
    Serve(Catalogue({"p1", "p2", "p3"}, "4.1.2", "k2"));
    Restart();
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    EXPECT_TRUE(logs->Has("firstRun : True, for key : k2"));
    ASSERT_TRUE(RunUntil([] { return Shown(Loader().langInitCanvasFade.get()); }));
}

TEST_F(Startup, OfflineWithoutAStoredListStaysOnTheErrorText) {
    // Set before Boot, so that the first attempt to get the asset list already finds no network.
    Network::SetReachability(NetworkReachability::NotReachable);
    Serve(Catalogue());
    Boot();
    // The error text is where start-up comes to rest, with no later event to wait for, so the test
    // runs for a fixed time and then looks at the state.
    RunFor(0.5);
    EXPECT_TRUE(logs->Has(LogType::Error, "VistelAssetLoader pref not cached."));
    // The label shows its text with the loader's letter spacing applied, so the expected text has
    // to pass through the same function with the same spacing.
    EXPECT_EQ(Loader().loaderText->text, VistelText::ApplyHTMLSpacing("Loading config error.", Loader().letterSpacing));
    EXPECT_FALSE(VistelAssetLoader::ConfigReady());
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(Startup, OfflineWithAStoredListStartsFromTheCacheWithoutTheServer) {
    Serve(Catalogue());
    Boot();
    FirstRun("EN", false);
    // The server is stopped as well as the network reported unreachable, so a start that tried to
    // download anyway could not succeed by accident.
    StopServer();
    Network::SetReachability(NetworkReachability::NotReachable);
    Restart();
    ASSERT_TRUE(RunUntil(MainLoaded));
    EXPECT_TRUE(logs->Has(LogType::Warning, "CheckCache config_vistel.json offline, using cached file"));
    EXPECT_EQ(VistelAssetLoader::Config()->GetString("p1.title", "?"), "Titel p1");
}

TEST_F(Startup, RefusedAssetListAsksForCredentialsWithTheFirstThenTheErrorHeadline) {
    // The fixture's server is replaced by one that demands a login. The client must also be given
    // the new server's CA file, and all of this has to happen before Boot sends the first request.
    server.reset();
    devserver::Options login;
    login.user = "demo";
    login.password = "secret";
    auto started = devserver::DevServer::Start(login);
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
    HttpClient::SetCaFile(server->CaFile());
    Serve(Catalogue({"p1"}));
    Boot();
    auto* prompt = VistelPasswordModal::Instance();
    ASSERT_TRUE(RunUntil([&] { return VistelPasswordModal::IsBusy() && Shown(prompt->fade.get()); }));
    EXPECT_EQ(prompt->headline->text, "Gib dein Benutzername und Passwort ein.");
    EXPECT_EQ(prompt->headline->color, prompt->defaultColor);
    EXPECT_TRUE(logs->Has(LogType::Warning, "HTTP error (401) Unauthorized"));

    SignIn("demo", "wrong");
    // The wrong password brings the prompt back by itself. Its headline and colour now differ from
    // the first time, which is how a retry is told from a first request.
    ASSERT_TRUE(RunUntil([&] { return VistelPasswordModal::IsBusy() && Shown(prompt->fade.get()); }));
    EXPECT_EQ(prompt->headline->text, "Bitte erneut versuchen. (401)") << "no configuration yet: the fallback text";
    EXPECT_EQ(prompt->headline->color, prompt->errorColor);
    EXPECT_EQ(prompt->nameInput->text(), "demo") << "the name is kept";
    EXPECT_EQ(prompt->passInput->text(), "") << "the password never is";

    SignIn("demo", "secret");
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    EXPECT_EQ(Prefs::GetString("loginName"), "demo");
    // Searches the text of each stored preference and each captured log line, so the password may
    // not turn up under an unexpected key or inside a longer message either.
    for (auto& e : Prefs::All()) EXPECT_EQ(e.text.find("secret"), std::string::npos) << e.key;
    for (auto& line : logs->Texts()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;

    Restart();
    // The restart builds a new prompt, so the pointer taken before it must be replaced before the
    // wait below uses it.
    prompt = VistelPasswordModal::Instance();
    ASSERT_TRUE(RunUntil([&] { return VistelPasswordModal::IsBusy() && Shown(prompt->fade.get()); }))
        << "the password is not stored, so a new start asks again";
    EXPECT_EQ(prompt->nameInput->text(), "demo");
}

TEST_F(Startup, AFileRefusedInTheStartUpBatchPromptsAndRestartsTheBatch) {
    Serve(Catalogue({"p1"}));
    // One scripted reply covers one request: the first batch gets the 403, and the restarted batch
    // receives the real file. That is why the "override" string is present at the end.
    server->Script("/2/strings.json", {devserver::Reply::Status(403)});
    Boot();
    auto* prompt = VistelPasswordModal::Instance();
    ASSERT_TRUE(RunUntil([&] { return VistelPasswordModal::IsBusy() && Shown(prompt->fade.get()); }));
    EXPECT_TRUE(logs->Has(LogType::Error, "ZyrsyncDatafile.DownloadThread: error [403]; abort"));
    EXPECT_EQ(VistelAssetLoader::assetsErrorMessage(), "Error downloading strings.json: [403]");
    // That something does not happen cannot be waited for, so the test gives start-up some time in
    // which it could wrongly go on.
    RunFor(0.2);
    EXPECT_FALSE(VistelAssetLoader::ConfigReady()) << "nothing goes on while the prompt is open";
    // Nothing is typed before continuing: this server asks for no login, and the refusal was
    // scripted for a single reply.
    Tap(ButtonCalling("OnContinue"));
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    // The expected line contains the total size, so a count of 2 also means that both runs worked
    // out the same total.
    EXPECT_EQ(logs->Count("VistelAssetLoader total download size " +
                          std::to_string(VistelAssetLoader::totalDownloadSize)),
              2)
        << "the batch ran twice";
    EXPECT_EQ(VistelAssetLoader::Config()->GetString("override", "?"), "aus strings.json");
}

// The batch that a restart replaced must not hand over to the configuration: with a refused
// strings.json and a slow later file, the first batch ends while the restarted one is still
// fetching strings.json.
TEST_F(Startup, OnlyTheRestartedBatchHandsOverToTheConfiguration) {
    Serve(Catalogue({"p1"}));
    // A reply with stallAfter set is held back until ReleaseStalls names its path, which lets the
    // test decide the order in which the two batches advance.
    devserver::Reply held;
    held.stallAfter = 1;
    // The first batch takes the 403 and the restarted one takes the held reply, so each batch
    // stops at a place the test can control.
    server->Script("/2/strings.json", {devserver::Reply::Status(403), held});
    server->Script("/2/p1/config_p1.json", {held});
    Boot();
    auto* prompt = VistelPasswordModal::Instance();
    ASSERT_TRUE(RunUntil([&] { return VistelPasswordModal::IsBusy() && Shown(prompt->fade.get()); }));
    // The first batch must be stuck in the later file before the tap. Otherwise it might already
    // have ended, and the two batches would never overlap.
    ASSERT_TRUE(server->WaitForStalls("/2/p1/config_p1.json", 1, std::chrono::seconds(20)));
    Tap(ButtonCalling("OnContinue"));
    // The restarted batch is held on strings.json; the first one goes on and ends.
    ASSERT_TRUE(RunUntil([&] { return server->WaitForStalls("/2/strings.json", 1, std::chrono::milliseconds(0)); }));
    server->ReleaseStalls("/2/p1/config_p1.json");
    // Two batch threads overlap until now; a count of 1 means the first has ended while the
    // restarted one is still held on strings.json.
    ASSERT_TRUE(RunUntil([] { return VistelAssetLoader::RunningBatchThreads() == 1; }));
    // A few frames give the main thread the chance to notice the ended batch and, if it went
    // wrong, to start reading the configuration too early.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(VistelAssetLoader::ConfigReady()) << "the restarted batch has not finished";
    EXPECT_FALSE(logs->HasSubstring("config not in cache"));

    server->ReleaseStalls("/2/strings.json");
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    EXPECT_FALSE(logs->HasSubstring("config not in cache"));
    EXPECT_EQ(VistelAssetLoader::Config()->GetString("override", "?"), "aus strings.json");
    EXPECT_EQ(VistelAssetLoader::Config()->GetString("p1.title", "?"), "Titel p1");
    // Every file has been stored by now, so the restart may add only one request, the one for the
    // asset list.
    const int served = int(server->Requests().size());
    Restart();
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    EXPECT_EQ(int(server->Requests().size()), served + 1) << "nothing is fetched again";
}

// Files that the first batch fetched while the prompt was open keep their stamps: the
// restart finds them cached.
TEST_F(Startup, FilesFetchedWhileThePromptIsOpenAreNotFetchedAgain) {
    const auto files = Catalogue({"p1", "p2"});
    Serve(files);
    server->Script("/2/strings.json", {devserver::Reply::Status(403)});
    Boot();
    auto* prompt = VistelPasswordModal::Instance();
    ASSERT_TRUE(RunUntil([&] { return VistelPasswordModal::IsBusy() && Shown(prompt->fade.get()); }));
    // Lets the refused batch run to its end behind the open prompt, so that the other files have
    // been fetched before the restarted batch looks for them.
    ASSERT_TRUE(RunUntil([] { return VistelAssetLoader::RunningBatchThreads() == 0; }));
    for (int i = 0; i < 3; ++i) Frame();
    Tap(ButtonCalling("OnContinue"));
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    // strings.json is requested twice, once refused and once served. A second request for another
    // file would mean that the restart had not accepted the copy already fetched.
    for (auto& f : files)
        EXPECT_EQ(server->RequestCount("/2/" + f.path), f.path == "strings.json" ? 2 : 1) << f.path;
    EXPECT_FALSE(logs->HasSubstring("removed old version"));
}

// The end of the application while a product's folder batch retries on a network that
// fails: the batch starts no further file, and its thread is joined before the state it
// reads is reset.
TEST_F(Startup, TheEndJoinsAFolderBatchThatRetriesOnAFailingNetwork) {
    auto files = Catalogue({"p1"});
    for (const char* name : {"a.png", "b.png", "c.png"}) files.push_back({std::string("p1/media/") + name, "png"});
    Serve(files);
    // The 503 is permanent and not a scripted one-off, so the batch cannot get past a.png however
    // often it retries.
    for (const char* name : {"a.png", "b.png", "c.png"})
        server->Always(std::string("/2/p1/media/") + name, devserver::Reply::Status(503));
    Boot();
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    Loader().AssetLoadFolder("p1");
    // The third request proves that the batch is inside its retries when the application ends, and
    // not merely waiting for a first answer.
    ASSERT_TRUE(RunUntil([&] { return server->RequestCount("/2/p1/media/a.png") >= 3; })) << "retried";
    EXPECT_TRUE(VistelAssetLoader::LoadingAssetsFolder());

    // The order matters: the engine goes first, and the statics are reset while the server still
    // answers with 503. Both thread counts must then be 0 without any further wait.
    engine.reset();
    ResetApplicationStatics();
    EXPECT_EQ(VistelAssetLoader::RunningBatchThreads(), 0);
    EXPECT_EQ(VistelDataFile::RunningDownloads(), 0);
    EXPECT_FALSE(logs->HasSubstring("took more than 10 s")) << "ended at once";
    EXPECT_EQ(server->RequestCount("/2/p1/media/b.png"), 0) << "no file started after the end";
}

// A listed name that could leave the cache folder is skipped, not a failure of the batch;
// dots inside a name are fine.
TEST_F(Startup, AFileNameThatCouldLeaveTheCacheIsSkippedAndStartUpGoesOn) {
    auto files = Catalogue({"p1"});
    files.push_back({"x/evil.json", "{\"strings\":[]}"});
    files.push_back({"a..b.json", "{}"});
    Serve(files);
    // The list is built with the plain name and only its text is altered afterwards. The file thus
    // stays available under x/evil.json, where a request for it would be counted.
    std::string list = AssetList(files);
    const std::string plain = R"("filename":"evil.json")";
    // If the member were not written exactly like this, find would return npos and replace would
    // throw std::out_of_range, so the test cannot pass with an unchanged list.
    list.replace(list.find(plain), plain.size(), R"("filename":"../evil.json")");
    server->Put("/2/AR_media_uploads.json", list);
    Boot();
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    EXPECT_EQ(VistelPasswordModal::cnt, 0) << "no prompt";
    EXPECT_EQ(logs->Count("VistelDataFile.CheckCache: refused the file name \"../evil.json\": not a plain file name"), 1);
    EXPECT_EQ(server->RequestCount("/2/x/evil.json"), 0);
    // The cache folder is dataDir/vistel, so "../evil.json" taken from there would end up as
    // dataDir/evil.json.
    EXPECT_FALSE(std::filesystem::exists(dataDir / "evil.json"));
    EXPECT_TRUE(std::filesystem::exists(dataDir / "vistel" / "a..b.json"));
}

// A byte-order mark before a document, or a member of the wrong type in it, leaves the
// document readable: start-up goes on, and the refused member is named once.
TEST_F(Startup, AByteOrderMarkOrAWrongTypedMemberDoesNotStopStartUp) {
    const std::string bom = "\xEF\xBB\xBF";
    auto files = Catalogue({"p1"});
    // The edits go by position, so these checks stop the test if Catalogue ever changes its order.
    ASSERT_EQ(files[0].path, "config_vistel.json");
    files[0].bytes = bom + files[0].bytes;
    ASSERT_EQ(files[1].path, "strings.json");
    // valueEN is a number where a text is expected. Only that member is refused; the entry's key
    // and value must still arrive, as the lookup of "override" shows.
    files[1].bytes = bom + R"({"strings":[{"key":"override","value":"aus strings.json","valueEN":5}]})";
    Serve(files);
    std::string list = AssetList(files);
    const std::string mime = R"("mime_type":"application/json")";
    // Replaces the first occurrence only, which is why the expected message names assets[0].
    list.replace(list.find(mime), mime.size(), R"("mime_type":7)");
    server->Put("/2/AR_media_uploads.json", bom + list);
    Boot();
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    EXPECT_EQ(VistelAssetLoader::Config()->GetString("override", "?"), "aus strings.json");
    EXPECT_EQ(VistelAssetLoader::Config()->version, "4.1.2");
    EXPECT_EQ(logs->Count("ReadJson: field 'assets[0].mime_type': expected a text; it keeps its default"), 1);
    EXPECT_EQ(logs->Count("ReadJson: field 'strings[0].valueEN': expected a text; it keeps its default"), 1);
}

// The language component starts with the loader, before the configuration is ready: a
// stored code the configuration does not offer is replaced as soon as it is ready, before
// any label asks for a string in it.
TEST_F(Startup, AStoredLanguageThatIsNotOfferedIsReplacedWhenTheConfigurationIsReady) {
    Serve(Catalogue({"p1"}));
    // Stored before Boot, because the language component reads the preference as the loader
    // starts.
    Prefs::SetString("vistel_language", "FR");
    Boot();
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    EXPECT_EQ(VistelLanguage::Language(), "DE");
    EXPECT_EQ(Prefs::GetString("vistel_language"), "DE");
    EXPECT_EQ(logs->Count("VistelLanguage pref language invalid : FR, using DE"), 1);
    // Gives the labels a few frames to ask for their strings; one that still used "FR" would log
    // the error checked below.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(logs->HasSubstring("Language not found : 'FR'"));
}

// A second start-up scene brings a second loader and prompt: both give way to the first.
TEST_F(Startup, ASecondStartUpSceneLeavesTheFirstLoaderWithItsPrompt) {
    Serve(Catalogue({"p1"}));
    Boot();
    // Held as Ref so that the later check can tell a destroyed prompt from a living one, which a
    // raw pointer could not.
    Ref<VistelAssetLoader> loader(VistelAssetLoader::Instance());
    Ref<VistelPasswordModal> prompt(VistelPasswordModal::Instance());
    ASSERT_TRUE(loader && prompt);
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    // Build index 0 is the start-up scene, so this loads it again while the first loader is still
    // there.
    SceneManager::LoadScene(SceneManager::NameFromPath(SceneManager::GetScenePathByBuildIndex(0)));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(VistelAssetLoader::Instance(), loader.get());
    ASSERT_TRUE(prompt) << "the first prompt lives on with its loader";
    EXPECT_EQ(VistelPasswordModal::Instance(), prompt.get());
    // Being alive is not enough: the surviving prompt must still be able to open.
    VistelPasswordModal::Instance()->Show(std::string("Error downloading x: [403]"));
    ASSERT_TRUE(RunUntil([&] { return Shown(prompt->fade.get()); }));
}

TEST_F(Startup, VersionConflictStopsAtTheUpdateScreenUntilForced) {
    Serve(Catalogue({"p1"}, "4.1.1"));
    Boot();
    // Waits for the log line, since ConfigReady would not come: the app is 4.1.2 and the served
    // configuration 4.1.1.
    ASSERT_TRUE(RunUntil([&] { return logs->HasSubstring("Config version conflict"); }));
    EXPECT_TRUE(logs->Has(LogType::Error, "Config version conflict, app version is : 4.1.2, config version is : 4.1.1"));
    EXPECT_EQ(Loader().loaderSmallTextCenter->text, "Deine App ist nicht mehr aktuell.\nBitte aktualisiere deine App.");
    EXPECT_TRUE(Loader().loaderStoreButton->gameObject()->activeInHierarchy());
    RunFor(0.3);
    EXPECT_FALSE(VistelAssetLoader::ConfigReady());
    Loader().ForceConfigReady();
    // Checked with no frame in between, so the forced continue has to take effect within the call
    // itself.
    EXPECT_TRUE(VistelAssetLoader::ConfigReady());
    EXPECT_TRUE(logs->Has(LogType::Warning,
                          "FORCED CONTINUE version conflict, app version is : 4.1.2, config version is : 4.1.1"));
}

TEST_F(Startup, MergeOrderDecidesWhichStringWins) {
    Serve(Catalogue());
    Boot();
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    // GetString takes the first entry that has the key, so the winning value reveals the order in
    // which the files were merged.
    auto& c = *VistelAssetLoader::Config();
    EXPECT_EQ(c.GetString("shared", "?"), "aus config") << "the main configuration comes first";
    EXPECT_EQ(c.GetString("override", "?"), "aus strings.json") << "then strings.json, then the products";
    EXPECT_EQ(c.GetString("p3.title", "?"), "Titel p3");
    EXPECT_TRUE(logs->Has("Vistel 'strings_p2.json' strings : count 2"));
    EXPECT_TRUE(logs->Has("Vistel 'config_p2.json' specs : count 1"));
}

TEST_F(Startup, AProductWithoutFilesLogsTwoMissingFilesAndStillGetsReady) {
    auto files = Catalogue({"p1"});
    // The 6 is the length of ["p1"]. Only the product list grows; no file for "ghost" is added, so
    // neither its configuration nor its strings can be found.
    files[0].bytes.replace(files[0].bytes.find(R"(["p1"])"), 6, R"(["p1","ghost"])");
    Serve(files);
    Boot();
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    EXPECT_TRUE(logs->Has(LogType::Error, "Vistel 'config_ghost.json' config not found : config_ghost.json"));
    EXPECT_TRUE(logs->Has(LogType::Error, "Vistel 'strings_ghost.json' config not found : strings_ghost.json"));
}

// Readiness comes one end of frame per product after the frame that parsed the
// configuration, plus one: products + 1 end-of-frame waits.
class FrameRecorder : public LogHandler {
public:
    void Message(LogType, const std::string& text) override {
        // Lines from worker threads are dropped before the lock is taken, so FrameOf can find only
        // what the main thread logged.
        if (!Engine::IsMainThread()) return;  // the frame count is main-thread state
        std::lock_guard lock(m);
        lines.emplace_back(Time::frameCount(), text);
    }
    // Gives the frame of the first line that starts with the prefix, or -1 when there is none. The
    // test rejects a missing parse line explicitly; a missing ready line makes the difference
    // negative, which no parameter matches.
    int64_t FrameOf(std::string_view prefix) {
        std::lock_guard lock(m);
        for (auto& [f, t] : lines)
            if (t.rfind(prefix, 0) == 0) return f;
        return -1;
    }
    std::mutex m;
    std::vector<std::pair<int64_t, std::string>> lines;
};

// The parameter is the number of products in the catalogue.
class ReadinessFrames : public Startup, public ::testing::WithParamInterface<int> {};

TEST_P(ReadinessFrames, OneEndOfFramePerProductAfterTheParseFrame) {
    std::vector<std::string> products;
    for (int i = 0; i < GetParam(); ++i) products.push_back("p" + std::to_string(i + 1));
    Serve(Catalogue(products));
    auto recorder = std::make_shared<FrameRecorder>();
    auto previous = Log::Handler();
    Log::SetHandler(recorder);
    Boot();
    bool ready = RunUntil(VistelAssetLoader::ConfigReady);
    // The previous handler is put back before the assertion, because a failed ASSERT_TRUE leaves
    // the test at once and would otherwise leave the recorder installed for later tests.
    Log::SetHandler(previous);
    ASSERT_TRUE(ready);
    int64_t parsed = recorder->FrameOf("Vistel 'strings.json' strings : count");
    int64_t readyAt = recorder->FrameOf("config ready, app version is");
    ASSERT_GT(parsed, 0);
    // Without products the single wait ends in the parse frame itself, so the difference is 0;
    // with three products three more waits follow and it is 3.
    EXPECT_EQ(readyAt - parsed, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Products, ReadinessFrames, ::testing::Values(0, 3));

}  // namespace
}  // namespace vistel::test
