/*
 * Prepares what scenes depend on before asking for one: component types are registered first, and
 * the build list is filled before index 0 is looked up, since the first scene's name is taken from
 * the path stored there.
 */
#include "app/application_start.h"

#include "app/register_app_components.h"
#include "platform/ar/simulated_ar_script.h"
#include "platform/core/scene.h"
#include "platform/scene/builtin_scenes.h"
#include "platform/scene/platform_components.h"
#include "platform/ui/ui_system.h"

namespace vistel {

void StartApplication(bool installUiSystems) {
    if (installUiSystems) UiSystem::Install();
    RegisterPlatformComponents();
    RegisterApplicationComponents();
    InstallSimulatedAr();
    BuiltinScenes::AddToBuild(BuiltInSceneFiles());
    SceneManager::LoadScene(SceneManager::NameFromPath(SceneManager::GetScenePathByBuildIndex(0)));
}

}  // namespace vistel
