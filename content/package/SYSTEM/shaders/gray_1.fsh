// Grey scale by luminance.
precision mediump float;
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;

void main() {
    vec4 base = texture2D(u_texture, v_texCoord) * v_color;
    float luminance = dot(base.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(vec3(luminance), base.a);
}
