// Sepia tone.
precision mediump float;
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;

void main() {
    vec4 base = texture2D(u_texture, v_texCoord) * v_color;
    vec3 sepia = vec3(dot(base.rgb, vec3(0.393, 0.769, 0.189)),
                      dot(base.rgb, vec3(0.349, 0.686, 0.168)),
                      dot(base.rgb, vec3(0.272, 0.534, 0.131)));
    gl_FragColor = vec4(min(sepia, vec3(1.0)), base.a);
}
