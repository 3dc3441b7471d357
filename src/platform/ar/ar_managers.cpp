/*
 * Mirrors the AR provider's planes, images, point clouds and anchors as scene objects and answers
 * raycasts from screen points. Each Sync first lets DropLost destroy the objects whose id has left
 * the provider's list, then moves the known ones with Place; new ids get an object from Spawn,
 * except that anchors are spawned in AddAnchor. m_entries ties a provider id to its object, whose
 * reference may be empty. The provider works in session space, and the session origin converts to
 * and from world space.
 */
#include "platform/ar/ar_managers.h"

#include <algorithm>

#include "platform/ar/ar_device.h"
#include "platform/ar/ar_provider.h"
#include "platform/ar/ar_session.h"
#include "platform/core/fields.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace vistel {

namespace {
// Non-owning pointers in the order of enabling; OnEnable and OnDisable must stay paired, or a
// pointer would be left behind or listed twice.
std::vector<ARTrackableManager*> s_enabled;
}

// ---- ARTrackableManager

void ARTrackableManager::Fields(FieldVisitor& v) { v("trackablePrefab", trackablePrefab); }

std::vector<ARTrackable*> ARTrackableManager::trackables() const {
    std::vector<ARTrackable*> out;
    out.reserve(m_entries.size());
    for (auto& e : m_entries)
        if (ARTrackable* t = e.trackable.get()) out.push_back(t);
    return out;
}

// Counts only entries that still have their object, so it agrees with trackables() and can be less
// than m_entries.size().
size_t ARTrackableManager::trackableCount() const {
    return size_t(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return bool(e.trackable); }));
}

const std::vector<ARTrackableManager*>& ARTrackableManager::enabledManagers() { return s_enabled; }

void ARTrackableManager::OnEnable() { s_enabled.push_back(this); }

void ARTrackableManager::OnDisable() { std::erase(s_enabled, this); }

// The nearest origin among the parents wins over the current one. The result may be null, and
// Spawn, Place and AddAnchor then take session poses as world poses.
ARSessionOrigin* ARTrackableManager::origin() const {
    if (auto* o = gameObject()->GetComponentInParent<ARSessionOrigin>()) return o;
    return ARSessionOrigin::current();
}

template <class T>
T* ARTrackableManager::Spawn(TrackableId id, const std::string& name, const Pose& sessionPose, TrackingState state) {
    ARSessionOrigin* o = origin();
    Transform* parent = o ? o->TrackablesParent() : transform();
    Object* obj =
        trackablePrefab ? Instantiate(trackablePrefab.get(), parent) : Object::Create(name, parent->gameObject());
    obj->SetName(name);
    // A prefab may already carry the component, which is then used with its own settings.
    T* t = obj->GetComponent<T>();
    if (!t) t = obj->AddComponent<T>();
    t->m_id = id;
    t->m_manager = this;
    Place(*t, sessionPose, state);
    m_entries.push_back({id, Ref<ARTrackable>(t)});
    return t;
}

void ARTrackableManager::Place(ARTrackable& t, const Pose& sessionPose, TrackingState state) const {
    t.m_state = state;
    // The state is stored before this early return, so a loss of tracking shows even when the pose
    // stands still. An object with a parent can be skipped because it moves along with that
    // parent.
    if (t.m_sessionPose == sessionPose && t.transform()->parent()) return;
    t.m_sessionPose = sessionPose;
    ARSessionOrigin* o = origin();
    Pose world = o ? o->SessionToWorld(sessionPose) : sessionPose;
    t.transform()->SetPositionAndRotation(world.position, world.rotation);
}

template <class Pred>
void ARTrackableManager::DropLost(Pred isGone) {
    // erase_if is walking m_entries here, so nothing called from the loop may change that list, as
    // ARAnchorManager::OnTrackableDestroyed would.
    std::erase_if(m_entries, [&](Entry& e) {
        if (!isGone(e.id)) return false;
        if (ARTrackable* t = e.trackable.get()) {
            t->m_manager.reset();  // it is not the manager's any more
            Destroy(t->gameObject());
        }
        return true;
    });
}

// The pointer goes into m_entries, so it must not be used after a Spawn or DropLost.
ARTrackableManager::Entry* ARTrackableManager::Find(TrackableId id) {
    for (auto& e : m_entries)
        if (e.id == id) return &e;
    return nullptr;
}

namespace {
template <class Data>
bool Holds(const std::vector<Data>& list, TrackableId id) {
    for (auto& d : list)
        if (d.id == id) return true;
    return false;
}
}  // namespace

// ---- the managers

void ARPlaneManager::Fields(FieldVisitor& v) {
    ARTrackableManager::Fields(v);
    v("requestedDetectionMode", requestedDetectionMode);
}

void ARPlaneManager::Sync(ArProvider& provider) {
    const auto& planes = provider.planes();
    DropLost([&](TrackableId id) { return !Holds(planes, id); });
    for (const auto& p : planes) {
        ARPlane* plane = nullptr;
        // An entry whose object is gone still counts as known: the plane is skipped and not
        // spawned again while the provider keeps listing its id.
        if (Entry* e = Find(p.id)) {
            // The cast holds because this manager spawns nothing but ARPlane into its entries.
            plane = static_cast<ARPlane*>(e->trackable.get());
            if (plane) Place(*plane, p.pose, p.state);
        } else {
            plane = Spawn<ARPlane>(p.id, "Plane " + std::to_string(p.id), p.pose, p.state);
        }
        if (plane) {
            // Refreshed on every sync, so a plane whose size changes is followed even if its pose
            // does not.
            plane->m_size = p.size;
            plane->m_alignment = p.alignment;
        }
    }
}

void ARTrackedImageManager::Fields(FieldVisitor& v) {
    ARTrackableManager::Fields(v);
    v("referenceLibrary", referenceLibrary);
}

void ARTrackedImageManager::Sync(ArProvider& provider) {
    const auto& images = provider.images();
    DropLost([&](TrackableId id) { return !Holds(images, id); });
    for (const auto& i : images) {
        if (Entry* e = Find(i.id)) {
            if (auto* img = static_cast<ARTrackedImage*>(e->trackable.get())) Place(*img, i.pose, i.state);
            continue;
        }
        auto* img = Spawn<ARTrackedImage>(i.id, i.name, i.pose, i.state);
        // Name and size are taken once, at spawning; later syncs update only pose and state.
        img->m_name = i.name;
        img->m_size = i.size;
    }
}

void ARPointCloudManager::Sync(ArProvider& provider) {
    const auto& clouds = provider.pointClouds();
    DropLost([&](TrackableId id) { return !Holds(clouds, id); });
    for (const auto& c : clouds) {
        ARPointCloud* cloud = nullptr;
        if (Entry* e = Find(c.id)) {
            cloud = static_cast<ARPointCloud*>(e->trackable.get());
            // Clouds are placed at the default session pose, and their points are handed over as
            // the provider gives them.
            if (cloud) Place(*cloud, {}, c.state);
        } else {
            cloud = Spawn<ARPointCloud>(c.id, "Point cloud " + std::to_string(c.id), {}, c.state);
        }
        if (cloud) cloud->m_points = c.points;
    }
}

ARAnchor* ARAnchorManager::AddAnchor(const Pose& worldPose) {
    if (!isActiveAndEnabled() || !ARSession::current()) return nullptr;
    ARSessionOrigin* o = origin();
    Pose session = o ? o->WorldToSession(worldPose) : worldPose;
    auto id = ArDevice::Provider().AddAnchor(session);
    // The provider may decline the anchor, and then no object is made.
    if (!id) return nullptr;
    // Spawn records the id at once, so the next Sync finds the anchor and only places it; if the
    // provider no longer lists the id by then, DropLost removes it.
    return Spawn<ARAnchor>(*id, "Anchor " + std::to_string(*id), session, TrackingState::Tracking);
}

void ARAnchorManager::Sync(ArProvider& provider) {
    const auto& anchors = provider.anchors();
    DropLost([&](TrackableId id) { return !Holds(anchors, id); });
    // Provider anchors without an entry are passed over, so only those made through AddAnchor get
    // an object.
    for (const auto& a : anchors)
        if (Entry* e = Find(a.id); e && e->trackable) Place(*e->trackable, a.pose, a.state);
}

void ARAnchorManager::OnTrackableDestroyed(ARTrackable& t) {
    // Destroying the object also gives up the provider's anchor; the entry goes with it, so no
    // empty reference stays in the list.
    ArDevice::Provider().RemoveAnchor(t.trackableId());
    std::erase_if(m_entries, [&](const Entry& e) { return e.id == t.trackableId(); });
}

// ---- ARRaycastManager

bool ARRaycastManager::Raycast(Vec2 screenPoint, std::vector<ArRaycastHit>& hits, uint32_t mask) const {
    // Cleared before any early return, so the caller does not see hits from an earlier call.
    hits.clear();
    if (!isActiveAndEnabled()) return false;
    ARSessionOrigin* o = gameObject()->GetComponentInParent<ARSessionOrigin>();
    if (!o) o = ARSessionOrigin::current();
    // Unlike the managers, a raycast cannot do without an origin, since the origin's camera makes
    // the ray. A null origin gives a null camera, so the check below covers both.
    Camera* cam = o ? o->camera.get() : nullptr;
    if (!cam) return false;
    // The ray goes into session space for the provider, and the hit poses come back to world space
    // in the loop below.
    ArDevice::Provider().Raycast(o->WorldToSession(cam->ScreenPointToRay(screenPoint)), mask, hits);
    for (auto& h : hits) h.pose = o->SessionToWorld(h.pose);
    return !hits.empty();
}

}  // namespace vistel
