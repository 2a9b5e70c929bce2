// A grave drawn into an image to share: the stone, and on its plate the
// character's facts. Drawn at twice its size, so the picture is 1000 px wide
// and stays sharp on any screen.
export const SHARE_SIZE = { width: 500, height: 750, ratio: 2 };  // the stone's 680:1020

const SERIF = "Cinzel, 'Trajan Pro', Georgia, serif";
const SANS = "'Alegreya Sans', system-ui, sans-serif";
const COLOR = { name: '#f3ebdd', bone: '#ece7df', text: '#d8d3ca', muted: '#9b9c9f', accent: '#d98a52', rule: 'rgba(200, 100, 42, 0.45)' };
// The plate, where the Hall's graves carve their text.
const PLATE = { left: 0.185, right: 0.18, top: 0.44, bottom: 0.134, pad: 14 };

// The page's fonts before drawing; the canvas would fall back silently. A
// font that can't load is drawn in the fallback instead.
export async function loadShareFonts(fonts = globalThis.document?.fonts) {
  if (!fonts) return;
  const faces = [`700 26px ${SERIF}`, `500 11px ${SERIF}`, `400 16px ${SANS}`, `500 13px ${SANS}`, `italic 400 15px ${SANS}`, `700 10px ${SANS}`];
  await Promise.all(faces.map((f) => fonts.load(f).catch(() => null)));
}

// The text cut with an ellipsis to fit `width`.
function fitText(ctx, text, width) {
  if (ctx.measureText(text).width <= width) return text;
  let s = text;
  while (s.length > 1 && ctx.measureText(s + '…').width > width) s = s.slice(0, -1);
  return s.trimEnd() + '…';
}

// Up to `max` lines of `text` within `width`, the last cut when more remains.
function wrapText(ctx, text, width, max) {
  const lines = [];
  let line = '';
  const words = text.split(/\s+/).filter(Boolean);
  for (let i = 0; i < words.length; i++) {
    const next = line ? `${line} ${words[i]}` : words[i];
    if (ctx.measureText(next).width <= width || !line) {
      line = next;
      continue;
    }
    if (lines.length === max - 1) return [...lines, fitText(ctx, `${line} ${words.slice(i).join(' ')}`, width)];
    lines.push(line);
    line = words[i];
  }
  return line ? [...lines, fitText(ctx, line, width)] : lines;
}

function roundRect(ctx, x, y, w, h, r) {
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

// A line of small upper-case label and its value, centred.
function labelled(ctx, cx, y, label, value, width) {
  ctx.font = `700 10px ${SANS}`;
  const spaced = label.toUpperCase().split('').join('\u200a');
  const lw = ctx.measureText(spaced).width + 6;
  ctx.font = `400 14px ${SANS}`;
  const v = fitText(ctx, value, width - lw);
  const x = cx - (lw + ctx.measureText(v).width) / 2;
  ctx.textAlign = 'left';
  ctx.fillStyle = COLOR.accent;
  ctx.font = `700 10px ${SANS}`;
  ctx.fillText(spaced, x, y - 1);
  ctx.fillStyle = COLOR.text;
  ctx.font = `400 14px ${SANS}`;
  ctx.fillText(v, x + lw, y);
  ctx.textAlign = 'center';
}

// The plate's lines from `box.y` down; draws them only when `draw` is set.
// Gives the height they take, the padding above and below included.
function carve(ctx, g, box, draw) {
  const { x, w } = box;
  const cx = x + w / 2;
  const inner = w - 2 * PLATE.pad;
  let at = box.y + PLATE.pad;
  const line = (font, color, text, height) => {
    at += height;
    if (!draw) return;
    ctx.font = font;
    ctx.fillStyle = color;
    ctx.fillText(fitText(ctx, text, inner), cx, at);
  };
  const rule = (gap) => {
    at += gap;
    if (!draw) return;
    ctx.strokeStyle = COLOR.rule;
    ctx.beginPath();
    ctx.moveTo(x + PLATE.pad, at);
    ctx.lineTo(x + w - PLATE.pad, at);
    ctx.stroke();
  };
  ctx.textAlign = 'center';
  ctx.textBaseline = 'alphabetic';
  line(`700 ${[...g.name].length > 14 ? 22 : 26}px ${SERIF}`, COLOR.name, g.name, 26);
  line(`400 16px ${SANS}`, COLOR.bone, g.level, 24);
  if (g.masteries.length) line(`500 13px ${SANS}`, COLOR.accent, g.masteries.join(' · '), 19);
  rule(10);
  line(`700 20px ${SERIF}`, COLOR.bone, g.devotion, 25);
  line(`700 9.5px ${SANS}`, COLOR.muted, 'DEVOTION POINTS · ALL SOURCES', 14);
  rule(7);
  line(`400 13px ${SANS}`, COLOR.muted, [`Fell ${g.date}`, g.difficulty].filter(Boolean).join(' · '), 20);
  if (g.playTime) line(`400 13px ${SANS}`, COLOR.muted, `Played ${g.playTime}`, 17);
  at += 4;
  for (const [label, value] of [['Greatest kill', g.kill], ['Killed by', g.killer]]) {
    if (!value) continue;
    at += 19;
    if (draw) labelled(ctx, cx, at, label, value, inner);
  }
  if (g.epitaph) {
    ctx.font = `italic 400 15px ${SANS}`;
    ctx.fillStyle = COLOR.text;
    for (const l of wrapText(ctx, `“${g.epitaph}”`, inner, 2)) {
      at += 20;
      if (draw) ctx.fillText(l, cx, at);
    }
  }
  return at + PLATE.pad + 6 - box.y;
}

// Draws the grave on `canvas` (resized to the share size). `stone` is the
// gravestone image, or null when it couldn't be loaded. `g` holds the texts:
// name, level (level and class), masteries (names), devotion, playTime, kill,
// killer, difficulty, date and epitaph; an empty one is left out.
export function drawGraveImage(canvas, stone, g) {
  const { width: W, height: H, ratio } = SHARE_SIZE;
  canvas.width = W * ratio;
  canvas.height = H * ratio;
  const ctx = canvas.getContext('2d');
  ctx.scale(ratio, ratio);
  const sky = ctx.createLinearGradient(0, 0, 0, H);
  sky.addColorStop(0, '#1b1c20');
  sky.addColorStop(1, '#08080a');
  ctx.fillStyle = sky;
  ctx.fillRect(0, 0, W, H);
  if (stone) ctx.drawImage(stone, 0, 0, W, H);

  const x = W * PLATE.left;
  const y = H * PLATE.top;
  const w = W * (1 - PLATE.left - PLATE.right);
  const h = H * (1 - PLATE.top - PLATE.bottom);
  roundRect(ctx, x, y, w, h, 12);
  const plate = ctx.createLinearGradient(0, y, 0, y + h);
  plate.addColorStop(0, 'rgba(12, 12, 14, 0.8)');
  plate.addColorStop(1, 'rgba(10, 10, 12, 0.88)');
  ctx.fillStyle = plate;
  ctx.fill();
  ctx.strokeStyle = 'rgba(200, 100, 42, 0.3)';
  ctx.lineWidth = 1;
  ctx.stroke();

  // Laid out once to measure, then drawn centred on the plate.
  const used = carve(ctx, g, { x, y, w }, false);
  ctx.shadowColor = 'rgba(0, 0, 0, 0.8)';
  ctx.shadowBlur = 2;
  carve(ctx, g, { x, y: y + Math.max(0, (h - used) / 2), w }, true);

  ctx.shadowBlur = 0;
  ctx.textAlign = 'center';
  ctx.font = `500 11px ${SERIF}`;
  ctx.fillStyle = 'rgba(236, 231, 223, 0.55)';
  ctx.fillText('HALL OF THE FALLEN', x + w / 2, H - 40);
  return canvas;
}

// The canvas as PNG bytes.
export function canvasPNG(canvas) {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("Couldn't draw the image"))), 'image/png');
  });
}
