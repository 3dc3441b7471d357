/*
 * Builds, rearranges, copies, messages and searches the tree of objects. One unique_ptr owns each
 * object in the tree, held in its parent's child list or, for a root, in its scene's root list,
 * and moving an object means moving that pointer. Changes to the tree or to active flags are
 * finished first, and then Engine is told to activate or deactivate the object. Instantiate holds
 * Engine's lifecycle back while it copies, so that components wake with their fields filled.
 * Destruction is passed on to Engine.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/scene.h"
#include "platform/core/scene_impl.h"
#include "platform/log/log.h"

namespace vistel {

Object* Object::Create(std::string name, Object* parent) {
    std::unique_ptr<Object> o(new Object());
    o->m_name = std::move(name);
    auto t = std::make_unique<Transform>();
    t->m_object = o.get();
    t->m_awoken = true;
    o->m_transform = t.get();
    // The transform goes in first and so takes slot 0, which ReplaceTransform and CopyTree count
    // on.
    o->m_components.push_back(std::move(t));
    Object* raw = o.get();
    StructureChanged();
    if (parent) {
        raw->m_parent = parent;
        // A child made under an inactive parent starts inactive in the hierarchy.
        raw->m_activeInHierarchy = parent->m_activeInHierarchy;
        parent->m_children.push_back(std::move(o));
    } else {
        Scene* s = SceneManager::I().CreationTarget();
        raw->m_scene = s;
        s->m_roots.push_back(std::move(o));
    }
    return raw;
}

Object::~Object() = default;

// The scene is recorded on the root alone, so moving a root to another scene takes its whole
// subtree along with one assignment.
Scene* Object::scene() const {
    const Object* o = this;
    while (o->m_parent) o = o->m_parent;
    return o->m_scene;
}

void Object::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->m_object = this;
    m_components.push_back(std::move(c));
    StructureChanged();
    Engine& e = Engine::Get();
    // Components that are not behaviours have nothing to wait for: they count as awake at once and
    // are not registered.
    if (!raw->IsBehaviour()) {
        raw->m_awoken = true;
        return;
    }
    e.RegisterComponent(raw);
    // Left asleep here, the component is woken by a later Activate, from SetActive or from the end
    // of Instantiate.
    if (e.lifecycleDeferral() > 0 || !m_activeInHierarchy) return;
    e.Activate(this);  // wakes only what is due: the new component
}

// A transform replaces the present one instead of joining it, so an object keeps exactly one. The
// returned pointer stays valid because ownership passes to m_components.
Component* Object::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    if (auto t = dynamic_cast<Transform*>(raw)) {
        // Ownership is given up before `t`, the same component, is wrapped again; two owners would
        // delete it twice.
        c.release();
        ReplaceTransform(std::unique_ptr<Transform>(t));
    } else {
        Attach(std::move(c));
    }
    return raw;
}

void Object::ReplaceTransform(std::unique_ptr<Transform> t) {
    t->m_localPosition = m_transform->m_localPosition;
    t->m_localRotation = m_transform->m_localRotation;
    t->m_localScale = m_transform->m_localScale;
    t->m_object = this;
    t->m_awoken = true;
    StructureChanged();
    m_transform = t.get();
    // This assignment destroys the old transform, so its values must be copied and m_transform
    // redirected before it.
    m_components[0] = std::move(t);
    m_transform->OnLocalChanged();  // a subclass (RectTransform) derives its own values from the kept ones
}

// Recomputes flags without waking or notifying. An object with m_activeSelf false stays inactive
// under an active parent, and so does everything below it.
void Object::PropagateActive(bool parentActive) {
    m_activeInHierarchy = parentActive && m_activeSelf;
    for (auto& ch : m_children) ch->PropagateActive(m_activeInHierarchy);
}

void Object::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    StructureChanged();
    bool parentActive = !m_parent || m_parent->m_activeInHierarchy;
    bool was = m_activeInHierarchy;
    PropagateActive(parentActive);
    // Under an inactive parent the object's own flag changes but its effective state does not, so
    // Engine has nothing to do.
    if (was == m_activeInHierarchy) return;
    if (m_activeInHierarchy) {
        m_transform->OnHierarchyActivated();
        Engine::Get().Activate(this);
    } else {
        Engine::Get().Deactivate(this);
    }
}

// Takes the owning pointer out of its list and hands it over; dropping the result destroys the
// object. m_parent and m_scene keep their old values, so the caller must set them. The object must
// be in the list that they point to.
std::unique_ptr<Object> Object::Detach() {
    std::vector<std::unique_ptr<Object>>& list = m_parent ? m_parent->m_children : m_scene->m_roots;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
    std::unique_ptr<Object> self = std::move(*it);
    list.erase(it);
    return self;
}

// Passing null makes the object a root of the scene it is already in. newParent must not be this
// object or one of its descendants, or the tree would own itself in a ring.
void Object::Reparent(Object* newParent) {
    // Read before m_parent changes, since the scene is found by climbing through the old parents.
    Scene* home = scene();
    Object* oldParent = m_parent;
    bool was = m_activeInHierarchy;
    StructureChanged();
    std::unique_ptr<Object> self = Detach();
    m_scene = nullptr;
    if (newParent) {
        m_parent = newParent;
        newParent->m_children.push_back(std::move(self));
    } else {
        m_parent = nullptr;
        m_scene = home;
        home->m_roots.push_back(std::move(self));
    }
    PropagateActive(!m_parent || m_parent->m_activeInHierarchy);
    auto notify = [](Object* o, void (Component::*fn)()) {
        if (!o) return;
        for (auto& c : o->m_components) (c.get()->*fn)();
    };
    // The callbacks run when the tree and the active flags are already new, but before Engine
    // wakes or stops anything.
    notify(this, &Component::OnTransformParentChanged);
    notify(oldParent, &Component::OnTransformChildrenChanged);
    notify(newParent, &Component::OnTransformChildrenChanged);
    if (was != m_activeInHierarchy) {
        if (m_activeInHierarchy) Engine::Get().Activate(this);
        else Engine::Get().Deactivate(this);
    }
}

void Object::MoveToSiblingIndex(int index) {
    std::vector<std::unique_ptr<Object>>& list = m_parent ? m_parent->m_children : m_scene->m_roots;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
    std::unique_ptr<Object> self = std::move(*it);
    list.erase(it);
    StructureChanged();
    // The index counts places after removal, and out-of-range values are clamped. In A, B, C,
    // moving A to 1 gives B, A, C; moving it to 9 gives B, C, A; −1 means 0.
    size_t at = std::min<size_t>(size_t(std::max(index, 0)), list.size());
    list.insert(list.begin() + long(at), std::move(self));
    if (m_parent)
        for (auto& c : m_parent->m_components) c->OnTransformChildrenChanged();
}

bool Object::SendMessage(std::string_view name, const MessageArg& arg) {
    // Handlers may add or remove components, so the loop runs over a copied list of Refs. One
    // added during the message does not receive it, and a Ref that has become empty is skipped.
    std::vector<Ref<Component>> targets;
    for (auto& c : m_components) targets.emplace_back(c.get());
    bool handled = false;
    for (auto& r : targets) {
        if (!r) continue;
        try {
            handled |= r->OnMessage(name, arg);
        } catch (...) {
            // A handler that throws is logged, and the remaining components still get the message.
            Log::Exception(std::current_exception());
        }
    }
    return handled;
}

bool Object::BroadcastMessage(std::string_view name, const MessageArg& arg) {
    bool handled = SendMessage(name, arg);
    std::vector<Ref<Object>> kids;
    // Children are listed after this object's own handlers have run, so children which those
    // handlers add are reached too.
    for (auto& ch : m_children) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (k) handled |= k->BroadcastMessage(name, arg);
    return handled;
}

std::string Object::Path() const {
    std::string p = m_name;
    for (const Object* o = m_parent; o; o = o->m_parent) p = o->m_name + "/" + p;
    return p;
}

void Destroy(Object* obj) {
    if (obj && obj->Alive()) Engine::Get().RequestDestroy(obj);
}
void Destroy(Component* c) {
    if (c && c->Alive()) Engine::Get().RequestDestroy(c);
}
void DestroyImmediate(Object* obj) {
    if (obj && obj->Alive()) Engine::Get().DestroyNow(obj);
}
void DestroyImmediate(Component* c) {
    if (c && c->Alive()) Engine::Get().DestroyNow(c);
}
// The pointers are copied first so that the child list is not being walked while Destroy runs.
// With lastFirst, children A, B, C are requested as C, B, A.
void DestroyChildren(Object* obj, bool lastFirst) {
    if (!obj) return;
    std::vector<Object*> kids;
    for (auto& ch : obj->children()) kids.push_back(ch.get());
    if (lastFirst) std::reverse(kids.begin(), kids.end());
    for (Object* k : kids) Destroy(k);
}

namespace {

// `map` leads from each original object and component to its copy; `pairs` lists the components
// whose fields are still to be copied.
struct CopyState {
    std::unordered_map<const Trackable*, Trackable*> map;
    std::vector<std::pair<Component*, Component*>> pairs;
};

Object* CopyTree(const Object* src, Object* parent, CopyState& st) {
    Object* dst = Object::Create(src->name(), parent);
    const Transform& st0 = src->transform();
    // Create makes a plain Transform, so a subclass has to be swapped in. This comes before the
    // map entries below, which would otherwise point at the destroyed plain one.
    if (typeid(st0) != typeid(Transform)) {
        auto t = st0.NewInstance();
        dst->AddComponent(std::move(t));
    }
    st.map[src] = dst;
    st.map[&src->transform()] = &dst->transform();
    st.pairs.emplace_back(&src->transform(), &dst->transform());
    if (!src->activeSelf()) dst->SetActive(false);  // nothing has woken yet
    // Starts at 1 because slot 0, the transform, is already handled.
    for (size_t i = 1; i < src->components().size(); ++i) {
        const Component* c = src->components()[i].get();
        auto n = c->NewInstance();
        if (!c->enabled()) n->SetEnabled(false);
        Component* added = dst->AddComponent(std::move(n));
        st.map[c] = added;
        // Fields is not const because the same declaration also writes; the original is just read
        // through it.
        st.pairs.emplace_back(const_cast<Component*>(c), added);
    }
    for (auto& ch : src->children()) CopyTree(ch.get(), dst, st);
    return dst;
}

}  // namespace

Object* Instantiate(const Object* original, Transform* parent, bool worldPositionStays) {
    if (!original || !original->Alive()) {
        Log::Error("Instantiate: the original is empty");
        return nullptr;
    }
    Engine& e = Engine::Get();
    CopyState st;
    Object* root;
    {
        ++e.lifecycleDeferral();
        root = CopyTree(original, parent ? parent->gameObject() : nullptr, st);
        // A reference to something inside the copied tree is turned to its copy; one to anything
        // outside keeps its target.
        auto remap = [&](Trackable* t) -> Trackable* {
            auto it = st.map.find(t);
            return it == st.map.end() ? t : it->second;
        };
        // Fields are filled in a second pass because a component may refer to an object further
        // down the tree, which has no map entry until CopyTree is done.
        for (auto& [src, dst] : st.pairs) {
            FieldMap values = CaptureFields([src = src](FieldVisitor& v) { src->Fields(v); });
            ApplyFields([dst = dst](FieldVisitor& v) { dst->Fields(v); }, values, remap);
        }
        // Runs after the fields are applied, so they cannot overwrite the position. With a parent
        // and worldPositionStays false, the copied values stand as they are.
        if (!parent || worldPositionStays) {
            const Transform& ot = original->transform();
            root->transform().SetPositionAndRotation(ot.position(), ot.rotation());
        }
        --e.lifecycleDeferral();
    }
    // The deferral is lowered by now, so one call wakes the finished copy. An inactive copy stays
    // asleep until it is activated.
    if (root->activeInHierarchy()) e.Activate(root);
    return root;
}

void DontDestroyOnLoad(Object* obj) {
    if (!obj) return;
    Object* root = obj;
    while (root->parent()) root = root->parent();
    Scene* kept = SceneManager::KeptScene();
    if (root->scene() == kept) return;
    std::unique_ptr<Object> self = root->Detach();
    // Set after Detach, which still needs the old m_scene to find the list that holds the root.
    root->m_scene = kept;
    kept->m_roots.push_back(std::move(self));
}

// Visits parents before their children, scenes in index order and the kept scene last. Child lists
// are walked in place, so `fn` must not add or remove children. The walk cannot be stopped early,
// which is why the searches below test `found` on each visit.
void ForEachObject(const std::function<void(Object&)>& fn) {
    std::function<void(Object&)> walk = [&](Object& o) {
        fn(o);
        for (auto& ch : o.children()) walk(*ch);
    };
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
        for (Object* r : SceneManager::GetSceneAt(i)->GetRootGameObjects()) walk(*r);
    for (Object* r : SceneManager::KeptScene()->GetRootGameObjects()) walk(*r);
}

Object* FindWithComponent(std::string_view typeName, std::string_view field, std::string_view value) {
    Object* found = nullptr;
    ForEachObject([&](Object& o) {
        if (found || !o.activeInHierarchy()) return;
        for (auto& c : o.components()) {
            if (c->TypeName() != typeName) continue;
            if (!field.empty()) {
                FieldMap fields = CaptureFields([&](FieldVisitor& v) { c->Fields(v); });
                const FieldValue* f = FindField(fields, field);
                // A missing field or one that is not a string does not match, and the search goes
                // on to the object's next component.
                if (!f || !f->As<std::string>() || *f->As<std::string>() != value) continue;
            }
            found = &o;
            return;
        }
    });
    return found;
}

// Without a slash, returns the first active object of that name at any depth. With one,
// "Menu/Panel/Title" looks for a root named Menu and leaves "Panel/Title" to its transform's Find.
// If the result is inactive, another root of the same name may still match.
Object* Find(std::string_view path) {
    size_t slash = path.find('/');
    Object* found = nullptr;
    if (slash == std::string_view::npos) {
        ForEachObject([&](Object& o) {
            if (!found && o.activeInHierarchy() && o.name() == path) found = &o;
        });
        return found;
    }
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = path.substr(slash + 1);
    ForEachObject([&](Object& o) {
        if (found || o.parent() || o.name() != rootName) return;
        if (Transform* t = o.transform().Find(rest); t && t->gameObject()->activeInHierarchy())
            found = t->gameObject();
    });
    return found;
}

}  // namespace vistel
