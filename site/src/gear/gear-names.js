// The gear descriptions a character keeps (`gearNames`), stamped with the
// version of their shape: an older shape is looked up again.
export const GEAR_V = 3;

export function hasGearNames(c) {
  return !!(c && c.gearNames && c.gearNames.v === GEAR_V);
}
