// The picture on the page's canvas: WebGL (nearest or smooth filtering, scanlines drawn by the
// shader) with a 2D-canvas fallback; 4:3 or 1:1 at an integer scale of the 224 lines.

const W = 256;
const H = 224;

const VERTEX = `attribute vec2 p; varying vec2 uv;
void main() { uv = vec2((p.x + 1.0) * 0.5, (1.0 - p.y) * 0.5); gl_Position = vec4(p, 0.0, 1.0); }`;
const FRAGMENT = `precision mediump float; varying vec2 uv; uniform sampler2D picture;
uniform float scanlines; uniform float lines;
void main() {
  vec3 c = texture2D(picture, uv).rgb;
  float odd = step(0.5, fract(uv.y * lines));
  gl_FragColor = vec4(c * (1.0 - scanlines * odd), 1.0);
}`;

export class Video {
  constructor(canvas) {
    this.canvas = canvas;
    this.frame = new Uint8Array(W * H * 4);
    this.options = { aspect: '4:3', filter: 'nearest', scanlines: 0 };
    this.gl = null;
    try {
      this.gl = canvas.getContext('webgl', { alpha: false, antialias: false, preserveDrawingBuffer: true });
    } catch { this.gl = null; }
    if (this.gl && !this.setUpGl()) this.gl = null;
    if (!this.gl) {
      this.ctx = canvas.getContext('2d', { alpha: false });
      this.image = new ImageData(W, H);
    }
    this.kind = this.gl ? 'webgl' : '2d';
  }

  setUpGl() {
    const gl = this.gl;
    const shader = (type, text) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      return gl.getShaderParameter(s, gl.COMPILE_STATUS) ? s : null;
    };
    const vs = shader(gl.VERTEX_SHADER, VERTEX);
    const fs = shader(gl.FRAGMENT_SHADER, FRAGMENT);
    if (!vs || !fs) return false;
    const program = gl.createProgram();
    gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return false;
    gl.useProgram(program);
    const buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    const p = gl.getAttribLocation(program, 'p');
    gl.enableVertexAttribArray(p);
    gl.vertexAttribPointer(p, 2, gl.FLOAT, false, 0, 0);
    this.texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, this.texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, W, H, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    this.uScanlines = gl.getUniformLocation(program, 'scanlines');
    this.uLines = gl.getUniformLocation(program, 'lines');
    return true;
  }

  configure(options) {
    Object.assign(this.options, options);
    this.layout();
  }

  // Fits the canvas into its box: the largest integer scale of the 224 lines (at least 1).
  layout() {
    const box = this.canvas.parentElement.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const width = this.options.aspect === '4:3' ? (H * 4) / 3 : W;
    const scale = Math.max(1, Math.floor(Math.min((box.width * ratio) / width, (box.height * ratio) / H)));
    const cssW = Math.round((width * scale) / ratio);
    const cssH = Math.round((H * scale) / ratio);
    this.canvas.style.width = `${cssW}px`;
    this.canvas.style.height = `${cssH}px`;
    const smooth = this.options.filter === 'smooth';
    if (this.gl) {
      this.canvas.width = Math.round(width * scale);
      this.canvas.height = H * scale;
      const gl = this.gl;
      gl.viewport(0, 0, this.canvas.width, this.canvas.height);
      gl.bindTexture(gl.TEXTURE_2D, this.texture);
      const f = smooth ? gl.LINEAR : gl.NEAREST;
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, f);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, f);
      gl.uniform1f(this.uScanlines, (this.options.scanlines || 0) / 100);
      gl.uniform1f(this.uLines, H);
    } else {
      this.canvas.width = W;
      this.canvas.height = H;
      this.canvas.style.imageRendering = smooth ? 'auto' : 'pixelated';
    }
    this.draw(null);
  }

  // Draws a 256 x 224 RGBA picture.
  // (The picture is copied: the module's memory can move when it grows.)
  draw(rgba) {
    if (rgba) this.frame.set(rgba);
    if (this.gl) {
      const gl = this.gl;
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, W, H, gl.RGBA, gl.UNSIGNED_BYTE, this.frame);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    } else {
      this.image.data.set(this.frame);
      this.ctx.putImageData(this.image, 0, 0);
    }
  }
}
