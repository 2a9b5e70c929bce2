// The tracker view's character bar, character card and character dialog.
// `render` redraws the view from `S` after every change.
const SKULL = '<img src="assets/skull.webp" alt="Hardcore" title="Hardcore" width="60" height="60">';
let editing = false;

function charOptions(c) {
  const chars = S.chars.filter((x) => !x.sample);
  let html = '';
  if (!c || c.sample) {
    html += `<option value="" disabled selected>${chars.length ? 'Choose a character' : 'No characters yet'}</option>`;
  }
  for (const x of chars) {
    const mark = x.status === 'fallen' ? '† ' : '';
    html += `<option value="${esc(x.id)}"${x === c ? ' selected' : ''}>${mark}${esc(x.name)}</option>`;
  }
  return html;
}

function charCardHTML(c) {
  if (!c) {
    return `<div class="sign">+</div><div class="char-info"><div class="char-name"><h2>No character</h2></div>
      <div class="char-line">Create one to start tracking.</div></div>`;
  }
  const fallen = c.status === 'fallen';
  const sign = c.hc ? SKULL : esc((String(c.name || '')[0] || '?').toUpperCase());
  const level = fallen && c.deathLevel ? c.deathLevel : c.level;
  const badge = fallen ? '<span class="badge fallen">Fallen</span>' : '<span class="badge alive">Alive</span>';
  const synced = c.link ? ' <span class="tag synced" title="Updated from your save files">SYNCED</span>' : '';
  return `<div class="sign">${sign}</div><div class="char-info">
    <div class="char-name"><h2>${esc(c.name)}</h2>${badge}${synced}</div>
    <div class="char-line">Level ${esc(level)}${c.cls ? ' · ' + esc(c.cls) : ''}</div></div>`;
}

function render() {
  const c = cur();
  $('#charSel').innerHTML = charOptions(c);
  $('#editChar').disabled = !c;
  const card = $('#charCard');
  card.className = 'card char-card' + (!c ? ' empty' : c.status === 'fallen' ? ' dead' : '');
  card.innerHTML = charCardHTML(c);
  renderHall();
}

// Opens the character dialog for a new character, or to edit the active one.
function openChar(isNew) {
  const c = cur();
  editing = !isNew;
  $('#charModalT').textContent = isNew ? 'New hardcore character' : 'Edit character';
  $('#fName').value = isNew ? '' : c.name;
  $('#fClass').value = isNew ? '' : c.cls || '';
  $('#fLevel').value = isNew ? 1 : c.level;
  $('#charModal').classList.add('open');
  setTimeout(() => $('#fName').focus(), 30);
}

$('#charForm').addEventListener('submit', (e) => {
  e.preventDefault();
  const name = $('#fName').value.trim();
  if (!name) return;
  const cls = $('#fClass').value.trim();
  const c = cur();
  if (editing && c) {
    const n = Number.parseInt($('#fLevel').value, 10);
    Object.assign(c, { name, cls, level: Number.isNaN(n) ? c.level : n });
    save();
  } else if (!editing) {
    newChar(name, cls, $('#fLevel').value);
  }
  $('#charModal').classList.remove('open');
  render();
});
$('#newChar').addEventListener('click', () => openChar(true));
$('#editChar').addEventListener('click', () => cur() && openChar(false));
$('#charSel').addEventListener('change', (e) => {
  S.active = e.target.value;
  save();
  render();
});
