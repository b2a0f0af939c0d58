/*
 * Holds three vertex and fragment pairs as raw strings: instanced meshes, a sky drawn without
 * vertex attributes, and sprites. Attribute locations are fixed in the text, so the vertex arrays
 * set up in C++ must use the same numbers, as SpriteBatch::Init does for 0 to 3; uniforms are
 * found by name, so renaming one means changing its lookup too. The pairs share one fog vector: x
 * above 0.5 turns fog on, and for meshes and sprites y is the distance where it starts and z
 * scales the distance past it.
 */
#pragma once
// The GLSL ES 3.00 sources of the renderer's programs. ES 3.00 only, so the same shaders run on phones.
namespace vantrel::shaders {

// Lit low-poly meshes: flat faces, vertex colours times the material colour, a sun, ambient light and fog.
inline constexpr const char* MeshVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
// One instance each: its model matrix, normal matrix, colour and whether it is lit.
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec3 i_normal0;
layout(location = 8) in vec3 i_normal1;
layout(location = 9) in vec3 i_normal2;
layout(location = 10) in vec4 i_color;
layout(location = 11) in float i_unlit;
uniform mat4 u_view_proj;
uniform vec3 u_camera;
uniform vec4 u_fog;
out mediump vec3 v_normal;
out lowp vec4 v_color;
out mediump float v_fog;
out mediump float v_unlit;
void main() {
    vec4 world = mat4(i_model0, i_model1, i_model2, i_model3) * vec4(a_position, 1.0);
    v_normal = mat3(i_normal0, i_normal1, i_normal2) * a_normal;
    v_color = a_color * i_color;
    v_unlit = i_unlit;
    // Fog by vertex, in full precision: world distances outgrow what a phone's medium precision holds.
    v_fog = u_fog.x > 0.5 ? clamp((distance(world.xyz, u_camera) - u_fog.y) * u_fog.z, 0.0, 1.0) : 0.0;
    gl_Position = u_view_proj * world;
}
)";

// u_light_dir is the way the light travels, so it is negated before the dot product, and faces
// turned away get no sun. The ambient factor runs from 0.7 for a normal straight down to 1.0 for
// one straight up. A v_unlit of 1 replaces the lit colour with the vertex colour, but fog still
// applies, as it is mixed in last.
inline constexpr const char* MeshFragment = R"(#version 300 es
precision mediump float;
in vec3 v_normal;
in lowp vec4 v_color;
in float v_fog;
in float v_unlit;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_fog_color;
out vec4 o_color;
void main() {
    vec3 n = normalize(v_normal);
    float sun = max(dot(n, -u_light_dir), 0.0);
    // A little more ambient from above than from below reads as sky light on low-poly faces.
    float sky = 0.85 + 0.15 * n.y;
    vec3 lit = v_color.rgb * (u_ambient * sky + u_light_color * sun);
    vec3 rgb = mix(lit, v_color.rgb, v_unlit);
    o_color = vec4(mix(rgb, u_fog_color, v_fog), v_color.a);
}
)";

// The sky: a full-screen triangle at the far plane; each pixel looks up its view direction.
inline constexpr const char* SkyVertex = R"(#version 300 es
uniform mat4 u_inv_view_proj;
out vec3 v_dir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far_point = u_inv_view_proj * vec4(p, 1.0, 1.0);
    vec4 near_point = u_inv_view_proj * vec4(p, -1.0, 1.0);
    v_dir = far_point.xyz / far_point.w - near_point.xyz / near_point.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The power bends the blend from the horizon colour to the top or bottom one: with u_sharpness 2
// and d.y 0.25, t is 0.5, so a larger value leaves the horizon colour sooner. It is a divisor and
// must not be zero. A u_sun_cos of 1 or more draws no sun; below that it is the cosine of the
// disc's angular radius.
inline constexpr const char* SkyFragment = R"(#version 300 es
precision highp float;
in vec3 v_dir;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
uniform float u_sharpness;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform float u_sun_cos;
uniform vec4 u_fog;
uniform vec3 u_fog_color;
out vec4 o_color;
void main() {
    vec3 d = normalize(v_dir);
    float t = pow(abs(d.y), 1.0 / u_sharpness);
    vec3 rgb = mix(u_horizon, d.y >= 0.0 ? u_top : u_bottom, t);
    if (u_sun_cos < 1.0) {
        float c = dot(d, u_sun_dir);
        float disc = smoothstep(u_sun_cos - 0.0015, u_sun_cos + 0.0005, c);
        float glow = pow(max(c, 0.0), 64.0) * 0.35;
        rgb = mix(rgb, u_sun_color, clamp(disc + glow, 0.0, 1.0));
    }
    // With fog on, the sky near the horizon melts into it, so distant fogged ground meets the sky cleanly.
    if (u_fog.x > 0.5) rgb = mix(rgb, u_fog_color, (1.0 - smoothstep(0.0, 0.25, abs(d.y))) * 0.85);
    o_color = vec4(rgb, 1.0);
}
)";

// Textured, coloured triangles: the UI, text, sprites and particles. The mode of each vertex: 0 samples
// colour from the picture (u_texture), 1 a glyph's coverage from the glyph page (u_glyphs), 2 draws a soft
// round spot from the texture coordinates, 3 is the vertex colour alone.
inline constexpr const char* SpriteVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_mode;
uniform mat4 u_matrix;
out vec2 v_uv;
out lowp vec4 v_color;
out vec3 v_world;
flat out mediump int v_mode;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_world = a_position;
    v_mode = int(a_mode + 0.5);
    gl_Position = u_matrix * vec4(a_position, 1.0);
}
)";

// The mode numbers must match SpriteMode. A soft spot maps texture coordinates 0 to 1 onto -1 to 1
// and fades between radius 0.2 and 1: at (0.8, 0.5) the radius is 0.6 and alpha is halved. Nearly
// clear pixels are dropped, so they write neither colour nor depth. v_world is the position before
// u_matrix, so fog needs vertices given in world space.
inline constexpr const char* SpriteFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in lowp vec4 v_color;
in vec3 v_world;
flat in mediump int v_mode;
uniform sampler2D u_texture;
uniform sampler2D u_glyphs;
uniform vec3 u_camera;
uniform vec4 u_fog;
uniform vec3 u_fog_color;
out vec4 o_color;
void main() {
    vec4 c;
    if (v_mode == 1) {
        c = vec4(v_color.rgb, v_color.a * texture(u_glyphs, v_uv).r);
    } else if (v_mode == 2) {
        float r = length(v_uv * 2.0 - 1.0);
        c = vec4(v_color.rgb, v_color.a * (1.0 - smoothstep(0.2, 1.0, r)));
    } else if (v_mode == 3) {
        c = v_color;
    } else {
        c = texture(u_texture, v_uv) * v_color;
    }
    if (c.a <= 0.002) discard;
    if (u_fog.x > 0.5) {
        float fog = clamp((distance(v_world, u_camera) - u_fog.y) * u_fog.z, 0.0, 1.0);
        c.rgb = mix(c.rgb, u_fog_color, fog);
    }
    o_color = c;
}
)";

}  // namespace vantrel::shaders
