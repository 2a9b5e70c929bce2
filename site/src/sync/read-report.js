// What the last read of each save gave, by folder key: kept in the session
// (`reports`) for "Sync details" (`sync/details.js`) and the status line's
// count of hardcore saves.
import { GDSave } from '../shell/readers.js';
import { DIFFS } from '../tracker/catalogue.js';
import { now, set } from '../state/session.js';

// Gives the report, which is kept with the save's copy.
export function reportRead(key, gd, res) {
  const known = (v) => (v === undefined ? '?' : v);
  return keptReport(key, {
    folder: key,
    ok: true,
    at: Date.now(),
    name: gd.name,
    hc: !!gd.hardcore,
    level: (gd.bio && gd.bio.level) || gd.level,
    cls: GDSave.classInfo(gd).className,
    tag: gd.tag,
    hv: gd.headerVersion,
    dv: gd.dataVersion,
    blocks: gd.blocks.join(','),
    deaths: known(gd.stats && gd.stats.deaths),
    mod: known(gd.info && gd.info.isInMainQuest),
    dev: known(gd.bio && gd.bio.totalDevotion),
    enc: res.encoding,
    layout: res.layout,
    scores: JSON.stringify(res.layoutScores),
    sizes: res.listSizes.join('/'),
    unknown: res.unknown,
    restored: DIFFS.map((d) => res.restored[d.key].length).join('/'),
    newer: !!gd.newer,
    warnings: (gd.warnings || []).join('; '),
  });
}

// A report as a read gave it, now or at an earlier visit (a save unchanged
// since is not read again).
export function keptReport(key, report) {
  const reports = now().reports;
  reports.set(key, report);
  set({ reports });
  return report;
}

// A failed read keeps the fields of the last good one.
export function reportReadError(key, err) {
  const reports = now().reports;
  reports.set(key, { ...reports.get(key), folder: key, ok: false, at: Date.now(), err });
  set({ reports });
}

// A new folder: nothing read from it yet.
export function clearReports() {
  now().reports.clear();
  set({ reports: now().reports });
}
