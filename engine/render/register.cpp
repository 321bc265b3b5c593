/*
 * Ties text names to mesh kinds and component members for scene files, so a member can be renamed
 * freely while its string must stay as the files spell it.
 */
#include "engine/content/registry.h"
#include "engine/render/render.h"

namespace engine::render {

void registerComponents(ComponentRegistry& r) {
    // The numbers must equal Mesh's own values: MeshSet::get indexes an array of four by them, so
    // Sphere, 3, takes the last slot and a 4 would read past it.
    r.addEnum<Mesh>({{"Box", 0}, {"Cylinder", 1}, {"Plane", 2}, {"Sphere", 3}});
    // The plus turns the lambda into a plain function pointer, which works only while it captures
    // nothing.
    r.add<MeshRenderer>("MeshRenderer", +[](FieldList<MeshRenderer>& f) {
        f.field("mesh", &MeshRenderer::mesh)
            .field("color", &MeshRenderer::color)
            .field("texture", &MeshRenderer::texture)
            .field("mainTextureScale", &MeshRenderer::mainTextureScale)
            .field("mainTextureOffset", &MeshRenderer::mainTextureOffset)
            .field("size", &MeshRenderer::size)
            .field("center", &MeshRenderer::center)
            .field("unlit", &MeshRenderer::unlit)
            .field("castShadows", &MeshRenderer::castShadows);
    });
    r.add<Camera>("Camera", +[](FieldList<Camera>& f) {
        f.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClip", &Camera::nearClip)
            .field("farClip", &Camera::farClip)
            .field("backgroundColor", &Camera::backgroundColor)
            .field("fogColor", &Camera::fogColor)
            .field("fogStart", &Camera::fogStart)
            .field("fogEnd", &Camera::fogEnd);
    });
    r.add<Light>("Light", +[](FieldList<Light>& f) {
        f.field("color", &Light::color)
            .field("intensity", &Light::intensity)
            .field("ambient", &Light::ambient)
            .field("shadows", &Light::shadows)
            .field("shadowDistance", &Light::shadowDistance);
    });
}

}  // namespace engine::render
