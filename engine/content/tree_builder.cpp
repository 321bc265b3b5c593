/*
 * Turns a parsed scene or template document into a tree of detached objects with their components.
 * Reading descends recursively: an entry is checked, its object joins the tree, and its members
 * and children are filled in. A placed template is built under a frame of its own, which gives the
 * paths, messages and references inside it their origin and root. References met on the way are
 * queued and resolved once the whole tree stands. The current object, component and field parts
 * are shared state that messages read, so steps set them before they can fail. The first failure
 * is kept and unwinds the build.
 */
#include "engine/content/tree_builder.h"

#include <algorithm>
#include <charconv>

#include "engine/content/library.h"
#include "engine/content/registry.h"
#include "engine/content/template_asset.h"
#include "engine/core/quote.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine::content {

using detail::Node;
using namespace std::string_view_literals;  // member lookups with their length known, no strlen each

namespace {

/// The keys an object entry may have (a placed template has its own few).
constexpr std::string_view kObjectKeys[] = {"name", "tag", "active", "transform", "rect", "components", "children"};
constexpr std::string_view kTransformKeys[] = {"position", "rotation", "scale"};

// Lists the names in registration order for the unknown-field message: fields a and b give "a, b".
std::string fieldNames(const ComponentType& t) {
    std::string s;
    for (const auto& f : t.fields) s += (s.empty() ? "" : ", ") + f.name;
    return s.empty() ? "no fields" : s;
}

const char* describe(const Node& v) { return Value(&v).describe(); }

// Sets `why` only when it returns false. The empty test comes first because back() needs at least
// one character. "Crate[1]" is refused while "Crate[1] old" passes, since only the last character
// is tested for ']'.
bool validObjectName(const Node& v, std::string& why) {
    if (!v.isString() || v.text().empty()) {
        why = std::string("expected a non-empty string, found ") + describe(v);
        return false;
    }
    if (v.text().find('/') != std::string_view::npos) {
        why = "object names cannot contain '/' (paths could not reach them)";
        return false;
    }
    if (v.text().back() == ']') {
        why = "object names cannot end in ']' (a path reads \"Crate[1]\" as the second object named \"Crate\")";
        return false;
    }
    return true;
}

}  // namespace

/// The members of an object entry, found in one pass over it (scenes hold thousands of entries,
/// and a lookup per key costs as much again as the pass), with the first key, in the order the
/// entry is walked, that an object entry may not have.
struct TreeBuilder::Members {
    // These point into the parsed document and are valid as long as it is; null means the entry
    // lacks the key.
    const Node* templ = nullptr;
    const Node* name = nullptr;
    const Node* tag = nullptr;
    const Node* active = nullptr;
    const Node* transform = nullptr;
    const Node* rect = nullptr;
    const Node* components = nullptr;
    const Node* children = nullptr;
    const Node* unknown = nullptr;  // its key; "template" counts as unknown: it is a placement's key

    explicit Members(const Node& entry) {
        // A repeated key would overwrite its slot, so the last one counts, whereas `unknown` keeps
        // the first. "template" leaves `slot` null and is therefore recorded in `templ` and, if
        // nothing came before it, in `unknown` as well.
        for (const Node& member : entry.children()) {
            const std::string_view k = member.key;
            const Node* v = &member;
            const Node** slot = nullptr;
            if (k == "name"sv) slot = &name;
            else if (k == "tag"sv) slot = &tag;
            else if (k == "active"sv) slot = &active;
            else if (k == "transform"sv) slot = &transform;
            else if (k == "rect"sv) slot = &rect;
            else if (k == "components"sv) slot = &components;
            else if (k == "children"sv) slot = &children;
            else if (k == "template"sv) templ = v;
            if (slot) *slot = v;
            else if (!unknown) unknown = v;
        }
    }
};

// ---- messages ------------------------------------------------------------------------------

std::string TreeBuilder::pathOf(const SceneObject* o) const {
    std::string p;
    appendPath(o, p);
    return p;
}

// Recurses to the parent first, then adds this object's own step. The climb ends at the root of
// the innermost frame's template, written under the template's own root name, or at an object
// without a parent. A null object adds nothing.
void TreeBuilder::appendPath(const SceneObject* o, std::string& out) const {
    // Root first, appended in place: a path is made for every reference a file holds.
    if (!o) return;
    const Frame& f = frames_.back();
    if (o == f.scope.root) {
        out.append(1, '/').append(f.scope.rootName);
        return;
    }
    appendPath(o->parent(), out);
    // The index counts earlier siblings of the same name, so three objects named Crate end in
    // /Crate, /Crate[1] and /Crate[2]. Scene roots have no parent and are counted in the root list
    // instead.
    std::size_t same = 0;
    if (const SceneObject* parent = o->parent()) {
        for (std::size_t i = 0; i < parent->childCount() && parent->child(i) != o; ++i)
            same += parent->child(i)->name() == o->name();
    } else if (f.scope.roots) {
        for (const auto& r : *f.scope.roots) {
            if (r.get() == o) break;
            same += r->name() == o->name();
        }
    }
    out.append(1, '/').append(o->name());
    if (same) out.append(1, '[').append(std::to_string(same)).append(1, ']');
}

// Gives the path an object will have once it is appended. Siblings already there are counted in
// full: with two named Crate under /Yard the result is /Yard/Crate[2]. Call it before adopting the
// object, or the object would count itself.
std::string TreeBuilder::nextPath(const SceneObject* parent, const Roots* roots, const std::string& name) const {
    std::size_t same = 0;
    if (parent) {
        for (std::size_t i = 0; i < parent->childCount(); ++i) same += parent->child(i)->name() == name;
    } else if (roots) {
        for (const auto& r : *roots) same += r->name() == name;
    }
    return (parent ? pathOf(parent) : std::string()) + "/" + name + (same ? "[" + std::to_string(same) + "]" : "");
}

std::string TreeBuilder::where() const {
    // "origin: /path component Type field 'part'", each piece when there is one; made for every
    // reference a file holds, so in one string.
    std::string w = frames_.back().origin;
    const std::size_t bare = w.size();
    // The first piece after the origin is joined with ": " and later ones with a space; a length
    // still equal to `bare` means that nothing has been added yet.
    auto piece = [&] { w.append(w.size() == bare ? ": " : " "); };
    if (current_) {
        const std::size_t at = w.size();
        w.append(": ");
        appendPath(current_, w);
        // If the text grew by just the two characters of ": ", they are cut off again, so that
        // piece() still sees a bare origin.
        if (w.size() == at + 2) w.resize(at);  // no path after all
    }
    if (!component_.empty()) {
        piece();
        w.append("component ").append(component_);
    }
    if (!parts_.empty()) {
        piece();
        w.append("field '");
        for (const auto& p : parts_) w.append(p);
        w.append(1, '\'');
    }
    return w;
}

// Later failures change nothing, so callers may fail again with a vaguer message while unwinding,
// as addComponent does after a codec. The position is taken from the shared state at the moment of
// the call, so the part must be set beforehand. The result is false so that callers can return it
// directly.
bool TreeBuilder::fail(std::string message) {
    if (!failed_) {
        failed_ = true;
        // Names, keys and types come from the file: escaped, so the message stays one whole line.
        error_ = escapeControl(where() + ": " + message + frames_.back().suffix);
    }
    return false;
}

// Replaces the whole field position with one part, dropping those appended after the first.
void TreeBuilder::setPart(std::string_view part) {
    // In place: a part is set for every value read, and its string keeps its room from the last
    // (resized and copied into, a little cheaper than a general assignment).
    parts_.resize(1);
    std::string& p = parts_[0];
    p.resize(part.size());
    part.copy(p.data(), part.size());
}

void TreeBuilder::setIndexedPart(std::string_view array, std::size_t index) {
    // The largest 64-bit index has 20 digits, so to_chars has room and its error code needs no
    // check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    parts_.resize(1);
    parts_[0].assign(array).append(1, '[').append(digits, end).append(1, ']');
}

// ---- references ----------------------------------------------------------------------------

void TreeBuilder::deferObject(std::string path, std::function<void(SceneObject*)> assign) {
    // Scope and message position are copied now: by the time the reference is resolved, the frame
    // may be popped and the current field has moved on. The empty type name marks an object
    // reference, and the final true makes a bare name shared by siblings an error.
    refs_.push_back({frames_.back().scope, std::move(path), {}, std::move(assign), {}, where(), frames_.back().suffix, true});
}

void TreeBuilder::deferComponent(std::string path, std::string typeName, std::function<bool(Component*)> assign) {
    refs_.push_back({frames_.back().scope, std::move(path), std::move(typeName), {}, std::move(assign), where(),
                     frames_.back().suffix, true});
}

// Needs no deferring, unlike the references above: a template comes from the library and not from
// the tree being built, so a failure can be reported at once, at the field being read.
bool TreeBuilder::resolveTemplate(const std::string& name, TemplateRef& out) {
    std::string why;
    if (!library_.checked(name, out, why)) return fail(why);
    return true;
}

// ---- building ------------------------------------------------------------------------------

bool TreeBuilder::buildScene(const Node& doc, std::string origin, Roots& roots, std::string& error) {
    // The scene's frame has a root list but no root object and no template name. `f` is used only
    // before the entries are built, since placing a template adds further frames.
    Frame& f = frames_.emplace_back();
    f.origin = std::move(origin);
    f.scope.roots = &roots;
    roots.clear();
    bool ok = true;
    const Node* objects = doc.find("objects"sv);
    const Node* generated = doc.find("generated"sv);
    if (!objects) {
        ok = fail(std::string("expected {\"objects\": [...]}, found ") +
                  (doc.isObject() ? "an object without \"objects\"" : describe(doc)));
    } else if (!checkKeys(doc, {"objects", "generated"}, "a scene file")) {
        ok = false;
    } else if (generated && !generated->isString()) {
        // A note from the tool that writes the file, for whoever opens it; the loader reads nothing from it.
        parts_ = {"generated"};
        ok = fail(std::string("expected a note (a string), found ") + describe(*generated));
    } else if (!objects->isArray()) {
        setPart("objects");
        ok = fail(std::string("expected an array of objects, found ") + describe(*objects));
    } else {
        for (std::size_t i = 0; i < objects->size && ok; ++i)
            ok = buildEntry(objects->items[i], nullptr, &roots, "objects[" + std::to_string(i) + "]") != nullptr;
    }
    // References wait until here because one may point to an object that comes later in the file.
    // After a failed build they are left alone, as their scopes may point to a template instance
    // that is already destroyed. resolveAll writes error_ without going through fail(), so failed_
    // is set by hand.
    if (ok && !detail::resolveAll(refs_, error_)) {
        failed_ = true;
        ok = false;
    }
    if (!ok) {
        roots.clear();  // detached: no hooks ever ran, nothing to undo
        error = error_;
    }
    return ok;
}

// Builds a template on its own, with no placement named in its messages. References of nested
// templates are resolved here too, once the outermost root is complete. The frames are popped by
// then, but each queued reference has its own copy of the scope.
std::unique_ptr<SceneObject> TreeBuilder::buildTemplate(const TemplateAsset& asset, std::string& error) {
    std::unique_ptr<SceneObject> root = buildTemplateRoot(asset, {});
    if (root && !detail::resolveAll(refs_, error_)) {
        failed_ = true;
        root.reset();
    }
    if (!root) error = error_;
    return root;
}

// Leaves references queued, so it serves both buildTemplate and a placement inside a larger build.
// The pushed frame has to stay until filling ends, because paths, messages and queued references
// read the last frame. Null means failure, with the message already recorded.
std::unique_ptr<SceneObject> TreeBuilder::buildTemplateRoot(const TemplateAsset& asset, std::string suffix) {
    Frame& f = frames_.emplace_back();
    f.origin = asset.origin();
    f.suffix = std::move(suffix);
    f.scope.rootName = asset.rootName;
    f.templateName = asset.name;
    SceneObject* outer = current_;
    std::unique_ptr<SceneObject> root;
    root = std::make_unique<SceneObject>(asset.rootName);
    // Queued references copy this raw pointer. It survives the later move of the unique_ptr into a
    // parent, because the object itself stays where it is.
    frames_.back().scope.root = root.get();
    current_ = root.get();
    parts_.clear();
    // Both branches yield true on failure, as unknownKey returns false and is negated like
    // fillObject. The name was taken from the asset, so a "name" key is accepted here without
    // being read.
    if (const Members m(*asset.object); m.unknown ? !unknownKey(m.unknown->key, kObjectKeys, "a template's root object")
                                                 : !fillObject(*root, m))
        root.reset();
    frames_.pop_back();
    // The placing object is current again, but the component and field position are left empty;
    // the caller sets its own part before it reports anything more.
    current_ = outer;
    component_.clear();
    parts_.clear();
    return root;
}

bool TreeBuilder::checkKeys(const Node& entry, std::initializer_list<std::string_view> allowed, const char* what) {
    for (const Node& member : entry.children()) {
        const std::string_view k = member.key;
        if (std::none_of(allowed.begin(), allowed.end(), [&](std::string_view a) { return k == a; }))
            return unknownKey(k, {allowed.begin(), allowed.size()}, what);
    }
    return true;
}

bool TreeBuilder::unknownKey(std::string_view key, std::span<const std::string_view> allowed, const char* what) {
    std::string list;
    for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    // The key is appended to the position and brings its own dot, because where() joins parts
    // without a separator: a key "size" inside a transform shows as 'transform.size', and with no
    // part set as 'size'.
    parts_.push_back((parts_.empty() ? "" : ".") + std::string(key));
    return fail(std::string("unknown key in ") + what + " (it may have " + list + ")");
}

// Gives ownership to the parent, or to the root list when there is no parent; `roots` may be null
// only if `parent` is set. The raw pointer is taken before the move empties `o`.
SceneObject* TreeBuilder::adopt(std::unique_ptr<SceneObject> o, SceneObject* parent, Roots* roots) {
    SceneObject* raw = o.get();
    if (parent)
        parent->adoptChild(std::move(o));  // detached parent: no world to attach to yet
    else
        roots->push_back(std::move(o));
    return raw;
}

// Until the object exists, messages use the parent's path and the slot, such as /Yard field
// 'children[2].name'; after adoption they use the object's own path. On failure the result is
// null, and an object already adopted stays in the tree until the outermost build discards it.
SceneObject* TreeBuilder::buildEntry(const Node& entry, SceneObject* parent, Roots* roots, const std::string& slot) {
    current_ = parent;
    component_.clear();
    setPart(slot);
    if (!entry.isObject()) {
        fail(std::string("expected an object entry, found ") + describe(entry));
        return nullptr;
    }
    const Members m(entry);
    // Has to come before the test of m.unknown, which would refuse the same "template" key. A
    // placement allows fewer keys, so it does its own check.
    if (m.templ) return placeTemplate(entry, parent, roots, slot);
    std::string why;
    if (!m.name) {
        fail("the object has no \"name\"");
        return nullptr;
    }
    if (!validObjectName(*m.name, why)) {
        parts_.back() += ".name";
        fail(why);
        return nullptr;
    }
    // Placed before its fields are read, so messages can name it by its path.
    SceneObject* o = adopt(std::make_unique<SceneObject>(std::string(m.name->text())), parent, roots);
    current_ = o;
    parts_.clear();
    if (m.unknown) {
        unknownKey(m.unknown->key, kObjectKeys, "an object");
        return nullptr;
    }
    return fillObject(*o, m) ? o : nullptr;
}

// Checks the entry, builds the template detached in its own frame, then adopts the instance and
// applies the overrides. Paths inside the template start at its own root name, so they keep
// working whatever name the placement gives.
SceneObject* TreeBuilder::placeTemplate(const Node& entry, SceneObject* parent, Roots* roots, const std::string& slot) {
    if (!checkKeys(entry, {"template", "name", "tag", "active", "transform"}, "a placed template")) return nullptr;
    const Node& t = *entry.find("template"sv);
    setPart(slot + ".template");
    if (!t.isString()) {
        fail(std::string("expected a template name, found ") + describe(t));
        return nullptr;
    }
    const std::string name(t.text());
    std::string why;
    auto asset = library_.asset(name, why);
    if (!asset) {
        fail(why);
        return nullptr;
    }
    // The frames name the templates being built at this moment, so a name already among them would
    // recurse without end. If a places b and b places a, the message shows a -> b -> a. The
    // scene's frame has no template name and is left out of the chain.
    for (const Frame& f : frames_) {
        if (f.templateName != name) continue;
        std::string chain;
        for (const Frame& g : frames_)
            if (!g.templateName.empty()) chain += g.templateName + " -> ";
        fail("template " + quote(name) + " places itself (" + chain + name + ")");
        return nullptr;
    }
    std::string placedName = asset->rootName;
    if (const Node* n = entry.find("name"sv)) {
        setPart(slot + ".name");
        if (!validObjectName(*n, why)) {
            fail(why);
            return nullptr;
        }
        placedName = n->text();
    }
    // Read before buildTemplateRoot pushes the next frame. Adding the outer suffix chains the
    // placements: a failure in b, placed by a, which a scene places, names the spot in a and then
    // the spot in the scene.
    const Frame& outer = frames_.back();
    std::string suffix = "; placed at " + nextPath(parent, roots, placedName) + " by " + outer.origin + outer.suffix;
    std::unique_ptr<SceneObject> instance = buildTemplateRoot(*asset, std::move(suffix));
    if (!instance) return nullptr;

    // The placing entry's overrides, reported at the placed path.
    instance->setName(placedName);
    SceneObject* o = adopt(std::move(instance), parent, roots);
    current_ = o;
    if (const Node* tag = entry.find("tag"sv)) {
        setPart("tag");
        if (!tag->isString()) {
            fail(std::string("expected a string, found ") + describe(*tag));
            return nullptr;
        }
        o->setTag(std::string(tag->text()));
    }
    if (const Node* active = entry.find("active"sv)) {
        setPart("active");
        if (!active->isBool()) {
            fail(std::string("expected a boolean, found ") + describe(*active));
            return nullptr;
        }
        o->setActive(active->boolean);
    }
    parts_.clear();
    // readTransform sets just the parts that are given, so a placement with only a position keeps
    // the template's rotation and scale.
    if (const Node* tr = entry.find("transform"sv); tr && !readTransform(*o, *tr)) return nullptr;
    return o;
}

// Applies the members in a fixed order, whatever their order in the file. Plain objects and
// template roots both come through here, and the callers have refused unknown keys beforehand.
bool TreeBuilder::fillObject(SceneObject& o, const Members& m) {
    current_ = &o;
    component_.clear();
    parts_.clear();
    if (const Node* tag = m.tag) {
        setPart("tag");
        if (!tag->isString()) return fail(std::string("expected a string, found ") + describe(*tag));
        o.setTag(std::string(tag->text()));
    }
    if (const Node* active = m.active) {
        setPart("active");
        if (!active->isBool()) return fail(std::string("expected a boolean, found ") + describe(*active));
        o.setActive(active->boolean);
    }
    parts_.clear();
    if (m.transform && !readTransform(o, *m.transform)) return false;
    if (const Node* rect = m.rect) {
        if (!rect->isObject()) {
            setPart("rect");
            return fail(std::string("expected an object of RectTransform fields, found ") + describe(*rect));
        }
        // The rect block becomes a component ahead of those listed in "components". It has no type
        // key to skip, hence the false: a "type" in it is looked up as a field like other keys.
        if (!addComponent(o, "RectTransform", *rect, false)) return false;
    }
    if (const Node* comps = m.components) {
        if (!comps->isArray()) {
            setPart("components");
            return fail(std::string("expected an array of components, found ") + describe(*comps));
        }
        for (std::size_t i = 0; i < comps->size; ++i) {
            const Node& c = comps->items[i];
            current_ = &o;
            component_.clear();
            setIndexedPart("components", i);
            if (!c.isObject()) return fail(std::string("expected a component entry, found ") + describe(c));
            const Node* type = c.find("type"sv);
            if (!type || !type->isString()) return fail("a component entry needs \"type\": the registered type name");
            // From here the type name takes over from the index in messages.
            parts_.clear();
            if (!addComponent(o, type->text(), c, true)) return false;
        }
    }
    if (const Node* children = m.children) {
        if (!children->isArray()) {
            setPart("children");
            return fail(std::string("expected an array of objects, found ") + describe(*children));
        }
        // The children are adopted by `o`, so no root list is passed. buildEntry moves current_ on
        // to the child; code added after this loop must set it back before reporting a failure.
        for (std::size_t i = 0; i < children->size; ++i)
            if (!buildEntry(children->items[i], &o, nullptr, "children[" + std::to_string(i) + "]")) return false;
    }
    return true;
}

bool TreeBuilder::readTransform(SceneObject& o, const Node& t) {
    current_ = &o;
    component_.clear();
    setPart("transform");
    if (!t.isObject()) return fail(std::string("expected {\"position\", \"rotation\", \"scale\"}, found ") + describe(t));
    // One pass finds the three parts and refuses any other key before a value is read.
    const Node *p = nullptr, *r = nullptr, *s = nullptr;
    for (const Node& part : t.children()) {
        if (part.key == "position"sv) p = &part;
        else if (part.key == "rotation"sv) r = &part;
        else if (part.key == "scale"sv) s = &part;
        else return unknownKey(part.key, kTransformKeys, "a transform");
    }
    glm::vec3 v{0.f};
    if (p) {
        setPart("transform.position");
        if (!readCoordinates(Value(p), &v[0], 3, *this)) return false;
        o.transform().setLocalPosition(v);
    }
    if (r) {
        setPart("transform.rotation");
        if (!readFloats(Value(r), &v[0], 3, 3, *this)) return false;
        o.transform().setLocalRotation(eulerDegrees(v));
    }
    if (s) {
        // The zero test runs before the scale is stored: [-1, 1, 1] is accepted, while [1, 0, 1]
        // fails and leaves the object's scale as it was.
        setPart("transform.scale");
        if (!readCoordinates(Value(s), &v[0], 3, *this)) return false;
        // A mirror (below 0) is a scale; 0 flattens the object and its colliders to nothing, and
        // nothing under it can be placed back from world space.
        for (int i = 0; i < 3; ++i)
            if (v[i] == 0.f)
                return fail("a scale part of 0 flattens the object to nothing (to hide it, give \"active\": false)");
        o.transform().setLocalScale(v);
    }
    parts_.clear();
    return true;
}

// Attaches the component first and then reads the fields into it in file order; fields the file
// leaves out are not touched. If one fails, the half-filled component goes away with the discarded
// tree.
bool TreeBuilder::addComponent(SceneObject& o, std::string_view type, const Node& fields, bool typeKey) {
    current_ = &o;
    component_ = type;
    parts_.clear();
    const ComponentType* ct = registry().find(type);
    if (!ct) return fail("unknown component type (no type " + quote(type) + " is registered)");
    Component* c = o.addComponent(ct->make());
    // The bindings cast this void* back to the type they were registered for, so it has to be the
    // address of the whole object. A Component* may differ from that when the type has several
    // bases.
    void* self = dynamic_cast<void*>(c);  // the registered type is the most derived one
    for (const Node& value : fields.children()) {
        const std::string_view key = value.key;
        if (typeKey && key == "type"sv) continue;
        setPart(key);
        // Registered fields are tried first, so a type that registers its own "enabled" receives
        // the value; for other types the key sets the component's enabled state.
        const FieldBinding* f = ct->field(key);
        if (!f && key == "enabled"sv) {
            if (!value.isBool()) return fail(std::string("expected a boolean, found ") + describe(value));
            c->setEnabled(value.boolean);
            continue;
        }
        if (!f) return fail("unknown field (" + std::string(type) + " has " + fieldNames(*ct) + ")");
        if (!f->read(self, Value(&value), *this)) return fail("invalid value");  // a codec that forgot to say why
    }
    parts_.clear();
    component_.clear();
    return true;
}

}  // namespace engine::content
