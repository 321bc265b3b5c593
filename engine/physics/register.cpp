#include "engine/content/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {

namespace {
void describeRigidbody(FieldList<Rigidbody>& f) {
    f.positive("mass", &Rigidbody::mass);
    f.field("isKinematic", &Rigidbody::isKinematic);
    f.field("useGravity", &Rigidbody::useGravity);
    f.field("drag", &Rigidbody::drag);
    f.field("angularDrag", &Rigidbody::angularDrag);
    f.field("centerOfMass", &Rigidbody::centerOfMass);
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
