/*
 * Converts message arguments and carries out a component's switching on and off and its routine
 * calls. The engine holds the start queue and the scheduler, while the component keeps the flags
 * that pair each OnEnable with one OnDisable.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/routine/scheduler.h"

namespace vistel {

bool ArgBool(const MessageArg& a, bool def) {
    if (auto b = std::get_if<bool>(&a)) return *b;
    if (auto i = std::get_if<int64_t>(&a)) return *i != 0;
    return def;
}
// A double loses its fraction toward zero: 2.9 gives 2 and -2.9 gives -2. Text is not parsed and
// yields the default.
int64_t ArgInt(const MessageArg& a, int64_t def) {
    if (auto i = std::get_if<int64_t>(&a)) return *i;
    if (auto d = std::get_if<double>(&a)) return int64_t(*d);
    if (auto b = std::get_if<bool>(&a)) return *b ? 1 : 0;
    return def;
}
// A bool yields the default here, whereas ArgInt turns it into 1 or 0.
double ArgNumber(const MessageArg& a, double def) {
    if (auto d = std::get_if<double>(&a)) return *d;
    if (auto i = std::get_if<int64_t>(&a)) return double(*i);
    return def;
}
std::string ArgText(const MessageArg& a) {
    if (auto s = std::get_if<std::string>(&a)) return *s;
    if (auto b = std::get_if<bool>(&a)) return ToText(*b);
    if (auto i = std::get_if<int64_t>(&a)) return ToText(*i);
    if (auto d = std::get_if<double>(&a)) return ToText(*d);
    return {};
}

Component::~Component() {
    // Frames of routines still owned here (engine shutdown) go with the component.
    for (auto& s : m_routines) {
        s->stopped = true;
        // The state is shared and may outlive the component, so its pointer back must not dangle.
        s->owner = nullptr;
    }
}

Transform* Component::transform() const { return m_object ? &m_object->transform() : nullptr; }

const std::string& Component::name() const {
    static const std::string none;
    return m_object ? m_object->name() : none;
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    Object::StructureChanged();
    // Before Awake only the flag is stored, and no callback runs.
    if (!m_object || !m_awoken || !IsBehaviour()) return;
    try {
        if (enabled && m_object->activeInHierarchy() && !m_onEnableCalled) {
            // Set before the callback, so that an OnEnable that switches its own component off
            // gets its OnDisable.
            m_onEnableCalled = true;
            Engine::Get().QueueStart(this);
            OnEnable();
        } else if (!enabled && m_onEnableCalled) {
            m_onEnableCalled = false;
            OnDisable();
        }
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    // Needs an active object but not an enabled component; a refused start returns an empty
    // handle.
    if (!m_object || !Alive() || !m_object->activeInHierarchy()) {
        Log::Error("StartCoroutine: object '{0}' is inactive, routine not started", name());
        return {};
    }
    return RoutineHandle(Engine::Get().scheduler().Start(this, std::move(routine)));
}

void Component::StopCoroutine(RoutineHandle& handle) {
    // The const reference selects the other overload; passing handle itself would call this one
    // again without end.
    const RoutineHandle& h = handle;
    StopCoroutine(h);
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    auto s = handle.state();
    // A handle that is empty or belongs to another component is ignored.
    if (!s || s->owner != this) return;
    Engine::Get().scheduler().Stop(s);
}

void Component::StopAllCoroutines() { Engine::Get().scheduler().StopAllOf(this); }

size_t Component::RunningRoutineCount() const { return m_routines.size(); }

}  // namespace vistel
