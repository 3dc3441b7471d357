/*
 * Start fills three lists that share one index per item, and Update walks them together, advancing
 * each offset and handing it to the matching animator.
 */
#include "ui/loader_anim.h"

#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/ui/graphic.h"

namespace vistel {

void LoaderAnim::Fields(FieldVisitor& v) {
    v("itemTemplate", itemTemplate);
    v("animators", animators);
    v("offsets", offsets);
    v("count", count);
    v("duration", duration);
    v("colorA", colorA);
    v("colorB", colorB);
}

void LoaderAnim::Start() {
    // Emptied first, since entries already in the public lists would shift their indices against
    // m_items.
    animators.clear();
    offsets.clear();
    m_items.clear();
    if (!itemTemplate) {
        Log::Error("LoaderAnim '{0}': no item template", name());
        return;
    }
    // A count of 0 or less makes no items, so the division by count below is never reached.
    for (int32_t i = 0; i < count; ++i) {
        Object* item = Instantiate(itemTemplate.get(), transform());
        if (!item) continue;
        item->SetActive(true);
        if (auto* g = item->GetComponentInChildren<Graphic>(true)) g->color = i % 2 == 0 ? colorB : colorA;
        m_items.emplace_back(item);
        // Added even if no animator is found, to keep the lists the same length; Update tests each
        // entry before use.
        animators.emplace_back(item->GetComponentInChildren<Animator>(true));
        offsets.push_back(float(i) / float(count));
    }
}

void LoaderAnim::Update() {
    // Without a positive duration the items stand still where they are.
    const float step = duration > 0 ? Time::deltaTime() / duration : 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
        offsets[i] += step;
        if (offsets[i] > 1) {
            // 1.25 becomes 0.25, and a long frame worth several rounds is reduced in one go.
            // Exactly 1 is left until the next step.
            offsets[i] -= std::floor(offsets[i]);
            if (m_items[i]) m_items[i]->transform().SetAsFirstSibling();
        }
        if (animators[i]) animators[i]->SetFloat("offset", offsets[i]);
    }
}

}  // namespace vistel
