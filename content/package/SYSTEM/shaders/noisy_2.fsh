// An old film: rows flicker darker and lighter, and the picture shakes sideways a little.
precision mediump float;
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;
uniform float u_time;

float grain(vec2 p) {
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void main() {
    float frame = floor(u_time * 24.0);
    float row = floor(gl_FragCoord.y / 3.0);
    float shake = (grain(vec2(frame, 1.0)) - 0.5) * 0.004;
    vec4 base = texture2D(u_texture, v_texCoord + vec2(shake, 0.0)) * v_color;
    float flicker = 0.8 + 0.2 * grain(vec2(row, frame));
    gl_FragColor = vec4(base.rgb * flicker, base.a);
}
