// "Share" on a grave: the grave drawn into a PNG, shown in a dialog to save
// or copy. Everything it draws is the page's own, so it works offline.
import { $, downloadBlob, fmtTime, toast } from '../shell/shared.js';
import { get } from '../state/store.js';
import { CAP, devo } from '../tracker/catalogue.js';
import { nameOf } from '../tracker/names.js';
import { fellOn, graveClass, greatestKill, levelAtDeath } from './grave.js';
import { canvasPNG, drawGraveImage, loadShareFonts } from './grave-image.js';
import { graveFileName } from './file-name.js';

let shown = null;  // { blob, name, url } of the image in the dialog
let drawing = 0;   // the latest request, so that a slower earlier one is dropped

// The texts carved on the image.
function shareTexts(c) {
  const kill = greatestKill(c);
  const cls = graveClass(c);
  const lvl = kill && kill.greatestMonsterLevel > 0 ? ` (level ${kill.greatestMonsterLevel})` : '';
  return {
    name: String(c.name ?? ''),
    level: `Level ${levelAtDeath(c)}${cls ? ` · ${cls}` : ''}`,
    masteries: (c.snap?.masteries || []).map((m) => m.name).filter(Boolean),
    devotion: `${devo(c).total} / ${CAP}`,
    playTime: c.snap?.stats?.playTime ? fmtTime(c.snap.stats.playTime) : '',
    kill: kill ? nameOf(c, kill.greatestMonster) + lvl : '',
    killer: c.killedBy ? nameOf(c, c.killedBy) : '',
    difficulty: c.snap?.lastDifficulty || '',
    date: fellOn(c),
    epitaph: c.cause || '',
  };
}

// The gravestone picture, or null when it can't be had (the image is then
// drawn without it).
async function stoneImage() {
  const img = new Image();
  img.src = 'assets/grave.webp';
  try {
    await img.decode();
    return img;
  } catch {
    return null;
  }
}

const canCopyImage = () => !!(globalThis.ClipboardItem && navigator.clipboard && navigator.clipboard.write);

async function openShare(id) {
  const c = get().chars.find((x) => x && x.id === id);
  if (!c) return;
  const mine = ++drawing;
  $('#shareT').textContent = `Share ${c.name}'s grave`;
  $('#shareImg').removeAttribute('src');
  $('#shareNote').textContent = 'Drawing…';
  $('#shareSave').disabled = $('#shareCopy').disabled = true;
  $('#shareModal').classList.add('open');
  try {
    await loadShareFonts();
    const canvas = drawGraveImage(document.createElement('canvas'), await stoneImage(), shareTexts(c));
    const blob = await canvasPNG(canvas);
    if (mine !== drawing) return;
    if (shown) URL.revokeObjectURL(shown.url);
    shown = { blob, name: graveFileName(c, 'png'), url: URL.createObjectURL(blob) };
    $('#shareImg').src = shown.url;
    $('#shareImg').alt = `${c.name}'s grave`;
    $('#shareSave').disabled = false;
    $('#shareCopy').disabled = false;
    $('#shareCopy').hidden = !canCopyImage();
    $('#shareNote').textContent = canCopyImage() ? '' : "This browser can't put images on the clipboard: save the image instead.";
  } catch (e) {
    if (mine === drawing) $('#shareNote').textContent = `Couldn't draw the image: ${e.message}`;
  }
}

async function copyImage() {
  try {
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': shown.blob })]);
    toast('Image copied');
  } catch {
    toast("The browser didn't let the image onto the clipboard: save it instead");
  }
}

export function init() {
  $('#shareSave').addEventListener('click', () => shown && downloadBlob(shown.blob, shown.name));
  $('#shareCopy').addEventListener('click', () => shown && copyImage());
  document.addEventListener('click', (e) => {
    const b = e.target.closest('[data-share]');
    if (b) openShare(b.dataset.share);
  });
}
