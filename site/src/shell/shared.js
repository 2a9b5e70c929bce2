// Small helpers every part of the page uses.
export const $ = (sel) => document.querySelector(sel);

const ESC = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
// Text for markup; every text from the state, a save, the game or the user goes through it.
export function esc(v) {
  return String(v ?? '').replace(/[&<>"']/g, (ch) => ESC[ch]);
}

// A number rounded and grouped the locale's way; nothing for a missing or non-number.
export function fmt(n) {
  return typeof n === 'number' && !Number.isNaN(n) ? Math.round(n).toLocaleString() : '';
}

// Seconds as "2h 5m", or "45m" under an hour.
export function fmtTime(sec) {
  if (sec == null) return '';
  const h = Math.floor(sec / 3600);
  const m = Math.floor((sec % 3600) / 60);
  return h ? `${h.toLocaleString()}h ${m}m` : `${m}m`;
}

// A definition list of the [label, value] pairs that have a value; labels are fixed markup.
export function dl(pairs) {
  const rows = pairs.filter(([, v]) => v != null && v !== '').map(([k, v]) => `<dt>${k}</dt><dd>${esc(v)}</dd>`);
  return rows.length ? `<dl class="kv">${rows.join('')}</dl>` : '';
}

// A titled box in the look of a gear slot; empty when no pair has a value.
export function box(title, pairs) {
  const body = dl(pairs);
  return body ? `<div class="box"><h4>${esc(title)}</h4>${body}</div>` : '';
}

let toastTimer = 0;
// Shows a message for 1800 ms; a newer one replaces it at once and gets the full time.
export function toast(msg) {
  const t = $('#toast');
  t.textContent = msg;
  t.classList.add('show');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => t.classList.remove('show'), 1800);
}

// Hands the browser a file to save under `name`.
export function downloadBlob(blob, name) {
  const url = URL.createObjectURL(blob);
  const a = Object.assign(document.createElement('a'), { href: url, download: name });
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// Puts a text on the clipboard; false when the browser refuses.
export async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}
