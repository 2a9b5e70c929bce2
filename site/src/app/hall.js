// The Hall of the Fallen: `renderHall` keeps the header's count and the Hall
// itself up to date (filled in with the Hall work).
function renderHall() {}
