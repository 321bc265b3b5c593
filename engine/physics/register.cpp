#include "engine/content/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {

namespace {
void describeRigidbody(FieldList<Rigidbody>& f) {
    // Read when the body is enabled: written through their setters, so a change to a running body
    // takes effect; the centre of mass has none, and a running body refuses it.
    f.field("mass", &Rigidbody::mass, &Rigidbody::setMass, true);
    f.field("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setKinematic);
    f.field("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity);
    f.field("drag", &Rigidbody::drag, &Rigidbody::setDrag);
    f.field("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag);
    f.readWhenEnabled("centerOfMass", &Rigidbody::centerOfMass);
}
void describeBox(FieldList<BoxCollider>& f) {
    f.field<bool>("isTrigger", &BoxCollider::isTrigger);
    f.field<glm::vec3>("center", &BoxCollider::center);
    f.positive("size", &BoxCollider::size);
    f.field<float>("friction", &BoxCollider::friction);
    f.field<float>("restitution", &BoxCollider::restitution);
}
}  // namespace

void registerComponents(ComponentRegistry& registry) {
    registry.add<Rigidbody>("Rigidbody", describeRigidbody);
    registry.add<BoxCollider>("BoxCollider", describeBox);
}

}  // namespace engine::physics
