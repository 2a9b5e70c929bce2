// Dialog conventions: a click on or inside a data-close element closes its
// overlay; Escape closes every open one. The backdrop itself does nothing.
export function init() {
  document.addEventListener('click', (e) => {
    const closer = e.target.closest('[data-close]');
    if (closer) closer.closest('.overlay')?.classList.remove('open');
  });
  document.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    for (const o of document.querySelectorAll('.overlay.open')) o.classList.remove('open');
  });
}
