/*
 * Clones a live object tree in two passes. The first builds the objects and components and notes
 * every original beside its copy; the second walks the noted component pairs and copies their
 * fields, sending references through the map of copies. The fields have to wait for the whole
 * tree, because a component near the root may point at a child that is not built yet. Only the
 * finished tree is placed and attached.
 */
#include "platform/content/TreeCopier.h"

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/TreeBuilder.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

void TreeCopier::CopyValue(const void* src, void* dst, const FieldType& type) const {
    switch (type.kind) {
        case FieldKind::Ref: {
            Object* target = type.get_ref(src);
            if (auto it = remap_.find(target); target && it != remap_.end()) target = it->second;
            type.assign_ref(dst, target);
            return;
        }
        case FieldKind::List: {
            size_t n = type.list_size(src);
            // Sized before the loop, so that every index written below has an element; nested
            // lists and structs recurse through CopyValue.
            type.list_resize(dst, n);
            for (size_t i = 0; i < n; ++i)
                CopyValue(type.list_at(const_cast<void*>(src), i), type.list_at(dst, i), *type.element);
            return;
        }
        case FieldKind::Struct: {
            Fields a, b;
            type.visit(const_cast<void*>(src), a);
            type.visit(dst, b);
            CopyFieldList(a, b);
            return;
        }
        default:
            type.copy(dst, src);
            return;
    }
}

void TreeCopier::CopyFieldList(const Fields& src, const Fields& dst) const {
    const auto& a = src.list();
    const auto& b = dst.list();
    // Fields pair up by position, so both objects must visit theirs in the same order; the shorter
    // list ends the walk.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) CopyValue(a[i].address, b[i].address, *a[i].type);
}

std::unique_ptr<GameObject> TreeCopier::CopyTree(const GameObject& original, GameObject* parent) {
    std::unique_ptr<GameObject> copy = GameObject::CreateDetached(original.name());
    copy->SetTag(original.tag());
    copy->SetLayer(original.layer());
    copy->active_self_ = original.activeSelf();
    if (parent) TreeBuilder::Link(*copy, *parent);
    Transform& t = copy->transform();
    const Transform& ot = original.transform();
    t.SetLocalPosition(ot.localPosition());
    t.SetLocalRotation(ot.localRotation());
    t.SetLocalScale(ot.localScale());
    // A reference may name the object or its transform, so both are mapped. The loop below skips
    // the transform because the new object already has its own.
    remap_[const_cast<GameObject*>(&original)] = copy.get();
    remap_[&const_cast<Transform&>(ot)] = &t;
    for (auto& c : original.components()) {
        if (dynamic_cast<Transform*>(c.get())) continue;
        const ComponentType* type = c->type();
        if (!type) {
            Log::Warning(Str("Instantiate: a component of ", original.Path(), " has no registered type; not copied"));
            continue;
        }
        std::unique_ptr<Component> made = type->create();
        Component* raw = made.get();
        raw->type_ = type;
        raw->enabled_ = c->enabled();
        copy->Attach(std::move(made), typeid(*raw));
        remap_[c.get()] = raw;
        pairs_.push_back({c.get(), raw});
    }
    // The child links to this copy on entry; its ownership is handed over once its own subtree is
    // complete.
    for (auto& child : original.children()) TreeBuilder::AdoptChild(*copy, CopyTree(*child, copy.get()));
    return copy;
}

void TreeCopier::CopyFields() {
    for (auto& [src, dst] : pairs_) {
        Fields a, b;
        src->Visit(a);
        dst->Visit(b);
        CopyFieldList(a, b);
    }
}

GameObject& TreeCopier::Clone(const GameObject& original, Transform* parent, const glm::vec3* position,
                              const glm::quat* rotation) {
    TreeCopier copier;
    std::unique_ptr<GameObject> copy = copier.CopyTree(original, nullptr);
    copier.CopyFields();
    // Taken before the move below leaves the pointer empty.
    GameObject& raw = *copy;
    TreeBuilder::PlaceAndAttach(std::move(copy), parent, position, rotation);
    return raw;
}

}  // namespace vantrel
