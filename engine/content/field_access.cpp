// Reading and writing registered fields of live components (automation get/set).
#include "engine/content/content.h"
#include "engine/content/document.h"
#include "engine/content/library.h"
#include "engine/content/references.h"
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/quote.h"
#include "engine/core/scene_object.h"

namespace engine::content {

namespace {

/// Reads one field of a live component; references resolve against the running world.
class LiveContext final : public LoadContext {
public:
    explicit LiveContext(std::string where) : where_(std::move(where)) {}

    // Keeps the first message and drops later ones, so a codec that adds a failure on its way out
    // cannot hide the original cause. The location is taken now, while the entered parts still
    // point at the faulty value.
    bool fail(std::string message) override {
        if (error_.empty()) error_ = escapeControl(location() + ": " + message);
        return false;
    }
    void enter(std::string part) override { parts_.push_back(std::move(part)); }
    void leave() override {
        if (!parts_.empty()) parts_.pop_back();
    }
    // Stores the scope and location along with the request, because by the time resolve() runs the
    // reader has left the nested parts and the path to this value would be gone.
    void deferObject(std::string path, std::function<void(SceneObject*)> assign) override {
        refs_.push_back({scope(), std::move(path), {}, std::move(assign), {}, location(), {}});
    }
    void deferComponent(std::string path, std::string typeName, std::function<bool(Component*)> assign) override {
        refs_.push_back({scope(), std::move(path), std::move(typeName), {}, std::move(assign), location(), {}});
    }
    bool resolveTemplate(const std::string& name, TemplateRef& out) override {
        std::string why;
        Library* library = Library::current();
        if (!library) return fail(noEngineRunning("template '" + name + "'"));
        // fail() answers false, so the whole expression is true only when the library accepts the
        // name. Templates are looked up at once rather than queued with the references.
        return library->checked(name, out, why) || fail(why);
    }

    // A recorded failure stops here, before any queued assignment is run. Otherwise resolveAll
    // reports into the same error_.
    bool resolve() { return error_.empty() && detail::resolveAll(refs_, error_); }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    static detail::Scope scope() {
        detail::Scope s;
        if (Engine* e = Engine::tryCurrent()) s.roots = &e->world().roots();
        return s;
    }
    [[nodiscard]] std::string location() const {
        std::string field;
        // Parts are joined without a separator, so each brings its own punctuation: "offsets" then
        // "[2]" gives field 'offsets[2]'.
        for (const auto& p : parts_) field += p;
        return where_ + " field '" + field + "'";
    }

    std::string where_;
    std::vector<std::string> parts_;
    std::vector<detail::PendingRef> refs_;
    std::string error_;
};

// Looks the field up by the component's dynamic type. Both null answers set `error`, but `type` is
// null only when the component type itself is unregistered.
const FieldBinding* lookup(const Component& c, std::string_view field, const ComponentType*& type, std::string& error) {
    type = registry().find(std::type_index(typeid(c)));
    if (!type) {
        error = "component type '" + c.typeName() + "' is not registered; it has no fields to read or write";
        return nullptr;
    }
    const FieldBinding* f = type->field(field);
    if (!f) {
        std::string names;
        for (const auto& b : type->fields) names += (names.empty() ? "" : ", ") + b.name;
        error = type->name + " has no field " + quote(field) + " (" +
                (names.empty() ? std::string("it has no fields") : "fields: " + names) + ")";
    }
    return f;
}

}  // namespace

Component* findComponent(SceneObject& object, std::string_view typeName) {
    const ComponentType* t = registry().find(typeName);
    for (const auto& c : object.components()) {
        // A registered name matches on the exact C++ type, so a component of a derived class is
        // passed over. An unregistered name is compared with typeName() instead. The first match
        // in component order wins.
        if (t ? std::type_index(typeid(*c)) == t->type : c->typeName() == typeName) return c.get();
    }
    return nullptr;
}

bool getField(const Component& c, std::string_view field, std::string& json, std::string& error) {
    const ComponentType* type = nullptr;
    const FieldBinding* f = lookup(c, field, type, error);
    if (!f) return false;
    Writer w;
    // The cast to void gives the address of the complete object, which may differ from the address
    // of its Component base.
    f->write(dynamic_cast<const void*>(&c), w);
    json = w.text();
    return true;
}

bool setField(Component& c, std::string_view field, std::string_view json, std::string& error) {
    const ComponentType* type = nullptr;
    const FieldBinding* f = lookup(c, field, type, error);
    if (!f) return false;
    // Must outlive both reads below, since each Value points into this document's nodes.
    detail::Document value;
    std::string why;
    if (!detail::parseDocument(json, value, why)) {
        error = type->name + " field " + quote(field) + ": the value is not JSON: " + why;
        return false;
    }
    const std::string where = c.object().path() + " component " + type->name;
    // Read into a scratch instance first, so a value that fails half-way leaves the live field as it was.
    {
        std::unique_ptr<Component> scratch = type->make();
        // Declared after the scratch component, so it is destroyed first: its queued assignments
        // hold addresses inside the scratch.
        LiveContext trial(where);
        trial.enter(std::string(field));
        if (!f->read(dynamic_cast<void*>(scratch.get()), Value(&value.root()), trial) || !trial.resolve()) {
            // A codec may answer false without calling fail(); the fallback keeps the error from
            // being empty.
            error = trial.error().empty() ? escapeControl(where) + " field " + quote(field) + ": invalid value" : trial.error();
            return false;
        }
    }
    // A fresh context is needed because the trial's references assign into the scratch, not into
    // `c`.
    LiveContext live(where);
    live.enter(std::string(field));
    if (!f->read(dynamic_cast<void*>(&c), Value(&value.root()), live) || !live.resolve()) {
        error = live.error();
        return false;
    }
    return true;
}

}  // namespace engine::content
