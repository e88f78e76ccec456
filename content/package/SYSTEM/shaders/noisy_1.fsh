// Grain over the picture: `density` of white noise mixed in, the picture at `opacity`. The grain
// changes every frame with the clock.
precision mediump float;
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;
uniform float u_time;
uniform float opacity;
uniform float density;

float grain(vec2 p) {
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void main() {
    vec4 base = texture2D(u_texture, v_texCoord) * v_color;
    float noise = grain(gl_FragCoord.xy + vec2(fract(u_time) * 173.0, fract(u_time * 7.0) * 91.0));
    gl_FragColor = vec4(mix(base.rgb, vec3(noise), clamp(density, 0.0, 1.0)), base.a * opacity);
}
