// A write of the state that is never dropped: `mark` says the state holds a
// change the place it goes to hasn't stored, `flush` sends it, one request
// at a time (`inflight`), the latest state winning over any made meanwhile. A
// refused or failed one is kept and tried again after a delay that doubles
// (`failures`, `failure`: why, `retryIn`: ms), and `said(box)` runs whenever
// that changes, so the status line can say it. `send(outlive)` gives the
// failure's reason, or '' once stored.
const RETRY_FIRST_MS = 1000;
const RETRY_MAX_MS = 60000;

// `wait`: ms after the last change before it goes; 0 sends once the task
// that changed the state has run.
export function makeOutbox(send, said, { wait = 0 } = {}) {
  const box = { dirty: false, inflight: null, failures: 0, failure: '', retryIn: 0 };
  let timer = 0;
  let retry = 0;
  let soon = false;

  box.mark = () => {
    box.dirty = true;
    if (wait) {
      clearTimeout(timer);
      timer = setTimeout(() => {
        timer = 0;
        box.flush(false);
      }, wait);
    } else if (!soon) {
      soon = true;
      queueMicrotask(() => {
        soon = false;
        box.flush(false);
      });
    }
  };

  // Settles once the pending change is stored or has failed. With
  // `outlive`, the write may finish after the page has gone.
  box.flush = (outlive) => {
    if (box.inflight) return box.inflight.then(() => box.flush(outlive));
    if (!box.dirty) return Promise.resolve();
    clearTimeout(timer);
    timer = 0;
    clearTimeout(retry);
    box.dirty = false;
    let sent;
    try {
      sent = Promise.resolve(send(!!outlive));
    } catch (e) {
      sent = Promise.reject(e);
    }
    box.inflight = sent.then(settle, (e) => settle(String(e?.message || e)));
    return box.inflight;
  };

  // A failure keeps the change, says so and tries again later; a success
  // after failures says so; a change marked meanwhile goes out on its own
  // timer, or at once when the send itself marked it (a merge).
  function settle(failure) {
    box.inflight = null;
    if (failure) {
      box.dirty = true;
      box.retryIn = Math.min(RETRY_FIRST_MS * 2 ** box.failures, RETRY_MAX_MS);
      box.failures++;
      box.failure = failure;
      clearTimeout(retry);
      retry = setTimeout(() => box.flush(false), box.retryIn);
      said(box);
      return;
    }
    if (box.failures) {
      box.failures = 0;
      box.failure = '';
      said(box);
    }
    if (box.dirty && !timer && !soon) box.flush(false);
  }

  return box;
}
