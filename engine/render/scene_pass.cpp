#include "engine/render/scene_pass.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/gl_util.h"

namespace engine::render {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform vec4 uUv;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
void main() {
    gl_Position = uMvp * vec4(aPos, 1.0);
    vNormal = uNormal * aNormal;
    vec2 uv = aUv * uUv.xy + uUv.zw;
    vUv = vec2(uv.x, 1.0 - uv.y);  // images are stored top row first
    vWorld = (uModel * vec4(aPos, 1.0)).xyz;
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uUnlit;
uniform vec3 uEye;
uniform vec3 uSky;
uniform vec2 uFog;
out vec4 frag;
void main() {
    vec4 base = uColor * texture(uTex, vUv);
    vec3 c = base.rgb;
    if (uUnlit < 0.5) {
        vec3 n = normalize(vNormal);
        float direct = max(dot(n, -uLightDir), 0.0);
        // Sky light is stronger from above, so sides and undersides read apart.
        vec3 ambient = uAmbient * mix(0.55, 1.0, n.y * 0.5 + 0.5);
        c = base.rgb * (ambient + uLightColor * direct);
    }
    float fog = clamp((length(vWorld - uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    frag = vec4(mix(c, uSky, fog * 0.7), base.a);
}
)";

}  // namespace

bool ScenePass::create(std::string* error) {
    program_ = gl::program(kVertex, kFragment, error);
    if (!program_) return false;
    auto u = [&](const char* n) { return glGetUniformLocation(program_, n); };
    uMvp_ = u("uMvp");
    uModel_ = u("uModel");
    uNormal_ = u("uNormal");
    uUv_ = u("uUv");
    uColor_ = u("uColor");
    uLightDir_ = u("uLightDir");
    uLightColor_ = u("uLightColor");
    uAmbient_ = u("uAmbient");
    uUnlit_ = u("uUnlit");
    uEye_ = u("uEye");
    uSky_ = u("uSky");
    uFog_ = u("uFog");
    uTex_ = u("uTex");
    meshes_.create();
    return true;
}

void ScenePass::destroy() {
    meshes_.destroy();
    if (program_) glDeleteProgram(program_);
    program_ = 0;
}

int ScenePass::draw(const Camera& camera, glm::vec2 screen, TextureCache& textures) {
    viewProjection_ = camera.viewProjection(screen);
    glUseProgram(program_);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    const Light* light = Light::main();
    const glm::vec3 dir = light ? light->transform().forward() : glm::normalize(glm::vec3(0.3f, -1.f, 0.5f));
    const float k = light ? light->intensity : 1.f;
    const Color lc = light ? light->color : Color{1.f, 1.f, 1.f, 1.f};
    const Color amb = light ? light->ambient : Color{0.45f, 0.48f, 0.52f, 1.f};
    glUniform3f(uLightDir_, dir.x, dir.y, dir.z);
    glUniform3f(uLightColor_, lc.r * k, lc.g * k, lc.b * k);
    glUniform3f(uAmbient_, amb.r, amb.g, amb.b);
    const glm::vec3 eye = camera.transform().position();
    glUniform3f(uEye_, eye.x, eye.y, eye.z);
    const Color& sky = camera.backgroundColor;
    glUniform3f(uSky_, sky.r, sky.g, sky.b);
    const float far = camera.farClip;
    glUniform2f(uFog_, far * 0.15f, far * 0.6f);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);  // planes and thin boards are seen from both sides
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    int n = drawList(false, textures);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    n += drawList(true, textures);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return n;
}

int ScenePass::drawList(bool transparent, TextureCache& textures) {
    int n = 0;
    for (const MeshRenderer* r : MeshRenderer::active()) {
        if ((r->color.a < 1.f) != transparent || r->color.a <= 0.f) continue;
        const glm::mat4 model = glm::scale(glm::translate(r->transform().localToWorld(), r->center), r->size);
        const glm::mat4 mvp = viewProjection_ * model;
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix4fv(uMvp_, 1, GL_FALSE, glm::value_ptr(mvp));
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(uNormal_, 1, GL_FALSE, glm::value_ptr(normal));
        glUniform4f(uUv_, r->mainTextureScale.x, r->mainTextureScale.y, r->mainTextureOffset.x, r->mainTextureOffset.y);
        glUniform4f(uColor_, r->color.r, r->color.g, r->color.b, r->color.a);
        glUniform1f(uUnlit_, r->unlit ? 1.f : 0.f);
        glBindTexture(GL_TEXTURE_2D, textures.get(r->texture));
        const MeshSet::Gpu& g = meshes_.get(r->mesh);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        ++n;
    }
    return n;
}

}  // namespace engine::render
