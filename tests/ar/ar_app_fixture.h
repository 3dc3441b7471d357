#pragma once
// Test helper: the application side of AR on a simulated session. An AR rig template as
// the main scene holds one (session, origin with camera and reticle, the five managers
// with an anchor and a marker template carrying tracked elements, the switchboard, the
// placement component), the application controller with its follower moving the
// product's world root, the question dialog, and a product with its node chain.

#include <gtest/gtest.h>

#include "app/vistel_control.h"
#include "app/vistel_modal.h"
#include "ar/ar_raycast_reference_point.h"
#include "ar/ar_trackable_event_handler.h"
#include "ar/ar_tracked_element.h"
#include "ar/ar_tracked_follow.h"
#include "ar/ar_tracking_enabler.h"
#include "ar/touch_controller.h"
#include "platform/ar/ar_fixture.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/mesh_renderer.h"
#include "product/vistel_feature.h"
#include "product/vistel_product_control.h"

namespace vistel::test {

// The parts of an AR rig (a template or its copy).
struct ArAppRig {
    Object* root = nullptr;
    ARSession* session = nullptr;
    ARPlaneManager* planes = nullptr;
    ARTrackedImageManager* images = nullptr;
    ARPointCloudManager* clouds = nullptr;
    ARAnchorManager* anchors = nullptr;
    ARRaycastManager* raycast = nullptr;
    ARRaycastReferencePoint* placement = nullptr;
    Object* reticle = nullptr;

    static ArAppRig Of(Object* root) {
        ArAppRig r;
        r.root = root;
        r.session = root->GetComponentInChildren<ARSession>(true);
        r.planes = root->GetComponentInChildren<ARPlaneManager>(true);
        r.images = root->GetComponentInChildren<ARTrackedImageManager>(true);
        r.clouds = root->GetComponentInChildren<ARPointCloudManager>(true);
        r.anchors = root->GetComponentInChildren<ARAnchorManager>(true);
        r.raycast = root->GetComponentInChildren<ARRaycastManager>(true);
        r.placement = root->GetComponentInChildren<ARRaycastReferencePoint>(true);
        if (r.placement) r.reticle = r.placement->placeMarker.get();
        return r;
    }
};

class ArAppTest : public ArTest {
protected:
    explicit ArAppTest(SimRoom room = TestRoom()) : ArTest(std::move(room)) {
        Input::ResetStatics();
        Input::Install();
    }
    ~ArAppTest() override {
        VistelControl::ResetStatics();
        VistelModal::ResetStatics();
        VistelProductControl::ResetStatics();
        ARTrackingEnabler::ResetStatics();
        ARTrackedElement::ResetStatics();
        ARRaycastReferencePoint::ResetStatics();
        ARTrackedFollow::ResetStatics();
        TouchController::ResetStatics();
        Input::ResetStatics();
    }

    // A tracked element with a renderer, on a trackable template.
    static void MakeElementTemplate(Object* tmpl, bool groundPlane) {
        auto* e = tmpl->AddComponent<ARTrackedElement>();
        e->groundPlaneElement = groundPlane;
        e->target = &tmpl->transform();
        tmpl->AddComponent<ARTrackableEventHandler>();
        Object::Create("Mesh", tmpl)->AddComponent<MeshRenderer>();
    }

    // The AR rig template, under an inactive holder (so that it never runs itself).
    ArAppRig MakeArRigTemplate(bool withPlacement = true) {
        Object* holder = Object::Create("Templates");
        holder->SetActive(false);
        Object* root = Object::Create("AR Rig", holder);
        root->AddComponent<ARTrackingEnabler>();
        Object::Create("AR Session", root)->AddComponent<ARSession>();
        Object* originObj = Object::Create("AR Session Origin", root);
        auto* origin = originObj->AddComponent<ARSessionOrigin>();
        origin->camera = Object::Create("AR Camera", originObj)->AddComponent<Camera>();
        Object* prefabs = Object::Create("Prefabs", originObj);
        prefabs->SetActive(false);
        auto* images = originObj->AddComponent<ARTrackedImageManager>();
        images->trackablePrefab = Object::Create("Marker", prefabs);
        MakeElementTemplate(images->trackablePrefab.get(), false);
        auto* clouds = originObj->AddComponent<ARPointCloudManager>();
        clouds->trackablePrefab = Object::Create("Cloud", prefabs);
        auto* planes = originObj->AddComponent<ARPlaneManager>();
        planes->requestedDetectionMode = kPlaneDetectionHorizontal;
        planes->trackablePrefab = Object::Create("Plane", prefabs);
        auto* anchors = originObj->AddComponent<ARAnchorManager>();
        anchors->trackablePrefab = Object::Create("Anchor", prefabs);
        MakeElementTemplate(anchors->trackablePrefab.get(), true);
        originObj->AddComponent<ARRaycastManager>();
        if (withPlacement) {
            auto* placement = originObj->AddComponent<ARRaycastReferencePoint>();
            placement->placeMarker = Object::Create("Reticle", originObj);
            placement->placeMarker->SetActive(false);
        }
        return ArAppRig::Of(root);
    }

    // The controller, its follower (moving "AttachRoot") and the question dialog.
    void MakeController() {
        attach = Object::Create("AttachRoot");
        Object* c = Object::Create("VistelControl");
        control = c->AddComponent<VistelControl>();
        follow = c->AddComponent<ARTrackedFollow>();
        follow->target = &attach->transform();
        control->arTrackedFollow = follow;
        rigTemplate = MakeArRigTemplate();
        control->cameraTemplateAR = rigTemplate.root;
        modal = Object::Create("Modal")->AddComponent<VistelModal>();
    }

    // A product with its node chain under the attach root, marked as loaded.
    VistelProductControl* MakeProduct() {
        Object* p = Object::Create("Product", attach);
        product = p->AddComponent<VistelProductControl>();
        // Its first run sets the scale root to this; the gestures start from 1.
        product->initialScale = 1;
        Object* scale = Object::Create("ScaleRoot", p);
        Object* rotation = Object::Create("RotationGroup", scale);
        product->scaleRoot = &scale->transform();
        product->rotationGroup = &rotation->transform();
        // A feature that waits for the configuration (never ready here) keeps the product
        // from handing over to the controller: no mode, no room-scan hints, no placement.
        product->productFeatures.emplace_back(Object::Create("Feature", p)->AddComponent<VistelFeature>());
        VistelControl::didLoadScene = true;
        return product;
    }

    // The rig the controller built.
    ArAppRig Built() const { return ArAppRig::Of(control->cameraInstance.get()); }

    // Frames of 1/60 s until the condition holds (at most n).
    bool StepUntil(const std::function<bool()>& cond, int n = 600) {
        for (int i = 0; i < n && !cond(); ++i) Step(1.0 / 60);
        return cond();
    }

    Object* attach = nullptr;
    VistelControl* control = nullptr;
    ARTrackedFollow* follow = nullptr;
    VistelModal* modal = nullptr;
    VistelProductControl* product = nullptr;
    ArAppRig rigTemplate;
};

}  // namespace vistel::test
