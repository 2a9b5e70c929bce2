// The devotion shrines of the game and its expansions (as of game version
// 1.3.1.2), their in-game identifiers, and the rules that turn a character's
// restored shrines into devotion points. No DOM: node tests load it as is.

// Requirement "defeat the monsters guarding the shrine"; null means the shrine
// does not exist on that difficulty.
export const F = 'F';

// Rows: key (map id), group, zone, shrine, expansion, requirement on Normal,
// Elite and Ultimate, secret mark. Row order is display order within a group.
export const SHRINES = [
  [1515, 'a1', 'Burial Hill', 'The Burial Cave', '', 'Aether Crystal', 'Aether Shard', 'Aether Shard'],
  [7546, 'a1', 'Foggy Bank', 'Cavern', '', F, F, F],
  [1517, 'a1', "Devil's Aquifer", "Devil's Aquifer", '', 'Aether Crystal', 'Aether Shard', 'Aether Shard'],
  [84288, 'a1', 'Flooded Passage', 'The Flooded Passage', '', F, F, F],
  [1891, 'a1', 'Burrwitch Outskirts', 'The Burial Cave', '', 'Aether Crystal', 'Aether Shard', 'Aether Shard'],
  [89871, 'a1', 'Burrwitch Estates', 'Burrwitch Estates', '', F, F, F],
  [2036, 'a1', "Warden's Lab", 'Underground Transit', '', 'Aether Crystal', 'Aether Shard', 'Aether Shard'],
  [6652, 'a1', 'Hallowed Hill', 'Hallowed Hill', 'FG', null, 'Aether Shard', 'Aether Shard'],
  [673, 'a1', 'East Marsh', "Craig's Crags", '', 'Chipped Claw', 'Severed Claw', 'Severed Claw'],
  [82909, 'a1', 'Temple of the Three', 'Temple of the Three', 'FG', F, F, F],
  [7026, 'a1', 'The Hidden Path', 'The Hidden Path', 'FG', null, null, 'Riftstone'],
  [82664, 'a2', 'Arkovian Foothills', 'Spined Cove', '', F, F, F],
  [780, 'a2', 'Rocky Coast', 'Rocky Coast', '', 'Frozen Heart', 'Vengeful Wraith', 'Vengeful Wraith'],
  [1538, 'a2', "Cronley's Hideout", "Cronley's Hideout", '', 'Scavenged Plating', 'Scavenged Plating + Scrap', 'Scavenged Plating + Scrap'],
  [89776, 'a2', 'Old Arkovia', 'Old Arkovia', '', F, F, F],
  [2072, 'a2', 'Arkovian Undercity', 'Arkovian Undercity', '', 'Chilled Steel', 'Coldstone', 'Coldstone'],
  [730, 'a2', 'Barren Highlands', 'Barren Highlands', '', 'Polished Emerald', 'Imbued Silver', 'Imbued Silver'],
  [7435, 'a2', 'Steps of Torment', 'Misery', '', F, F, F],
  [1954, 'a3', 'Mountain Deeps', 'Mountain Deeps', '', F, F, F],
  [1930, 'a3', 'Forgotten Depths', 'Forgotten Depths', '', 'Serrated Spike', 'Vicious Jawbone', 'Vicious Jawbone'],
  [632, 'a3', "Tyrant's Hold", "Tyrant's Hold", '', 'Searing Ember', 'Enchanted Flint', 'Enchanted Flint'],
  [687, 'a3', 'Infested Farms', 'Infested Farms', '', 'Mutagenic Ichor', 'Mutated Scales', 'Mutated Scales'],
  [82655, 'a3', 'Den of the Lost', 'Den of the Lost', '', F, F, F],
  [90875, 'a3', 'The Conflagration', 'The Conflagration', 'FG', F, F, F],
  [91142, 'a3', 'Port Valbury', 'Port Valbury', 'FG', F, F, F],
  [701, 'a3', 'Blood Grove', 'The Blood Grove', '', 'Chthonic Seal of Binding', 'Chthonic Seal of Binding + Consecrated Wrappings', 'Chthonic Seal of Binding + Consecrated Wrappings'],
  [91592, 'a3', 'Stonerend Quarry', 'Stonerend Quarry', 'FG', null, F, F],
  [89049, 'a3', 'Darkvale Village', 'Village of Darkvale', '', F, F, F],
  [1153, 'a4', 'Asterkarn Valley', 'Asterkarn Valley', '', 'Cracked Lodestone', 'Amber', 'Amber'],
  [1297, 'a4', 'Asterkarn Valley', "Mogdrogen's Shrine", '', 'Runed Stone of Mogdrogen + Spirit of Mogdrogen + Ancient Heart', 'Runed Stone of Mogdrogen + Spirit of Mogdrogen + Ancient Heart', 'Runed Stone of Mogdrogen + Spirit of Mogdrogen + Ancient Heart'],
  [1927, 'a4', 'Tomb of the Damned', 'Lost Tomb of the Damned', '', 'Ancient Heart', "Ancient Heart + Blood of Ch'thon", "Ancient Heart + Blood of Ch'thon + Tainted Brain Matter"],
  [90834, 'a4', 'Necropolis', 'Gates of Necropolis', '', F, F, F],
  [2089, 'a4', 'The Black Sepulcher', 'The Black Sepulcher', '', 'Roiling Blood', 'Hollowed Fang', 'Hollowed Fang'],
  [91304, 'a4', 'Tomb of the Watchers', 'Tomb of the Watchers', 'FG', F, F, F],
  [7401, 'a4', 'Bastion of Chaos', 'Bastion of Chaos', '', F, F, F],
  [1368, 'a4', 'Secret area', 'Sanctum of the Immortal', '', null, null, 'Skeleton Key', 1],
  [90563, 'a5', 'Gloomwald', 'Gloomwald', 'AoM', F, F, F],
  [6979, 'a5', 'Ugdenbog', 'Den of the Ancient', 'FG', null, null, 'Ugdenbloom'],
  [1852, 'a5', 'Ugdenbog', 'Tomb of Ugdall', 'AoM', 'Ectoplasm', 'Vengeful Wraith', 'Vengeful Wraith'],
  [82676, 'a5', 'Barrowholm Mine', 'Barrowholm Mine', 'FG', null, null, F],
  [84310, 'a5', 'Ancient Grove', 'Ancient Grove', 'AoM', F, F, F],
  [84359, 'a5', "Void's Edge", 'Desolate Wastes', 'FG', null, F, F],
  [1202, 'a6', 'Malmouth', 'Malmouth Outskirts', 'AoM', 'Aether Shard', 'Aethersteel Bolts', 'Aethersteel Bolts'],
  [82738, 'a6', 'Ransacked Lighthouse', 'Ransacked Lighthouse', 'FG', F, F, F],
  [89467, 'a6', 'Crown Hill', 'Crown Hill', 'AoM', F, F, F],
  [7406, 'a6', 'The Infestation', 'The Infestation', 'FG', null, null, F],
  [1820, 'a6', 'Secret area', 'Sanctum of the Chosen', 'AoM', null, null, 'Skeleton Key', 1],
  [12268, 'fg', 'Splendors of the Shattered Realm', 'Splendors of the Shattered Realm', 'FG', 'Aether Crystal', 'Celestial Lotus', 'Celestial Lotus'],
  [91897, 'fg', 'Temple of Osyr', 'Temple of Osyr', 'FG', F, F, F],
  [6998, 'fg', 'Korvan Oasis', 'Hidden Refuge', 'FG', 'Battered Shell', 'Rigid Shell', 'Rigid Shell'],
  [91486, 'fg', 'Cairan Docks', 'Cairan Docks', 'FG', F, F, F],
  [83089, 'fg', 'Sandblown Ruins', 'Sandblown Ruins', 'FG', F, F, F],
  [7505, 'fg', 'Sanctuary of Horran', 'Sanctuary of Horran', 'FG', F, F, F],
  [8588, 'fg', 'Ruins of Abyd', 'Ruins of Abyd', 'FG', 'Chilled Steel + Cracked Lodestone + Searing Ember', 'Radiant Gem', 'Radiant Gem'],
  [12204, 'fg', 'Valley of the Chosen', 'Tomb of Nephos', 'FG', F, F, F],
  [90268, 'fg', 'Sunward Spire', 'Sunward Spire', 'FG', F, F, F],
  [12218, 'fg', 'Tomb of the Eldritch Sun', 'Tomb of the Eldritch Sun', 'FG', F, F, F],
  [12414, 'fg', 'Tomb of the Heretic', 'Tomb of the Heretic', 'FG', F, F, F],
  [8953, 'fg', 'Secret area', 'Sanctum of the Chosen', 'FG', null, null, 'Skeleton Key', 1],
  [91145, 'foa', 'Frostveil Highlands', 'Frostveil Highlands', 'FoA', F, F, F],
  [79434, 'foa', 'Voldur River', 'Voldur River', 'FoA', 'Frozen Aster', 'Frozen Aster', 'Frozen Aster'],
  [87727, 'foa', 'Ruins of Utak Kunar', 'Ruins of Utak Kunar', 'FoA', 'Frozen Aster', 'Frozen Aster', 'Frozen Aster'],
  [91463, 'foa', 'Dread Wastes', 'Dread Wastes', 'FoA', F, F, F],
  [92197, 'foa', "Temple of N'erf", 'The Threshold Between', 'FoA', null, null, 'Skeleton Key', 1],
  [88110, 'foa', 'Scarstone', 'Scarstone Depths', 'FoA', F, F, F],
  [89278, 'foa', 'Aurora Peaks', 'Aurora Pinnacle', 'FoA', F, F, F],
].map(([id, g, zone, name, exp, normal, elite, ultimate, secret]) =>
  ({ id, g, zone, name, exp, req: { normal, elite, ultimate }, secret: secret === 1 }));

// The game's own 16-byte identifier of each shrine object, its bytes in the
// order a save stores them.
export const SHRINE_UID = {
  632: 'C382F36C294166A083C1B0B41DE5A22A', // Tyrant's Hold (Tyrant's Hold)
  673: 'BBDECE59424160724ACA49A94B610510', // Craig's Crags (East Marsh)
  687: 'A04EB2D192436062CADC81B7E09244D8', // Infested Farms (Infested Farms)
  701: 'E5499FF58E4C3A0C161EECA3F69961A1', // The Blood Grove (Blood Grove)
  730: '9DAD78650645D99B7DE6EDB1C32E5F80', // Barren Highlands (Barren Highlands)
  780: '9D0815032143B212C712F4B3D842894B', // Rocky Coast (Rocky Coast)
  1153: '2E2C25ACCD4824BFDFCE9B9008E29EA9', // Asterkarn Valley (Asterkarn Valley)
  1202: '3674D129C8426DBB432B21B3F6D64B10', // Malmouth Outskirts (Malmouth)
  1297: '0DC28D1D28476129EAEC298B04B86666', // Mogdrogen's Shrine (Asterkarn Valley)
  1368: '18866286004B485E97A4E6B0234D4DA1', // Sanctum of the Immortal (Secret area)
  1515: '9A81F42DA94CE12347AEE98B28D35045', // The Burial Cave (Burial Hill)
  1517: '61086CB1CF47D6AE4FA88D882DC65220', // Devil's Aquifer (Devil's Aquifer)
  1538: 'CDFD90862B4636D173590DBDFED86B3D', // Cronley's Hideout (Cronley's Hideout)
  1820: 'A8CB391D7141307AD4D4DE8A618DE494', // Sanctum of the Chosen (Secret area)
  1852: '539B71BE0B4DA70A45C3429D08317E50', // Tomb of Ugdall (Ugdenbog)
  1891: 'CA1B042036492E67970265AA9CF5FB7E', // The Burial Cave (Burrwitch Outskirts)
  1927: '83A9B0DFCD4AC84AE2E90EA5ABA4B2C5', // Lost Tomb of the Damned (Tomb of the Damned)
  1930: '3E6DAE8CEE476BA9226CB1B948186A7E', // Forgotten Depths (Forgotten Depths)
  1954: 'EB21C4EC1B4F37B3D24832B040CA2943', // Mountain Deeps (Mountain Deeps)
  2036: '6FBF04F22A4204AFD97ACA86880FC90A', // Underground Transit (Warden's Lab)
  2072: 'AE246E11034643C3251BB7862A004E33', // Arkovian Undercity (Arkovian Undercity)
  2089: '42A15B9C974B3ECFE8DD9F9144C01889', // The Black Sepulcher (The Black Sepulcher)
  6652: 'EBD5AD8CAE4791AB58D82AB9E42CB9A3', // Hallowed Hill (Hallowed Hill)
  6979: '3A947875F243E3AE4E46FF97D3F9EBA8', // Den of the Ancient (Ugdenbog)
  6998: '9D4DD881BF4F8252BE1734B7EA3DCFA8', // Hidden Refuge (Korvan Oasis)
  7026: '595CC465AE49A3F7866F159BA43C6680', // The Hidden Path (The Hidden Path)
  7401: 'E5023C0E2A41E59A585B37874D7A6CAA', // Bastion of Chaos (Bastion of Chaos)
  7406: '19752EB92040CEB28C4F12BD3E8AD867', // The Infestation (The Infestation)
  7435: '32E4FA0BAF46C0074D8326A1BA29F8E4', // Misery (Steps of Torment)
  7505: '47B8EDB79F4D0618BA6D93B02FCFB1F1', // Sanctuary of Horran (Sanctuary of Horran)
  7546: '3A8F8549AC4AA58B669A7CB4116D2150', // Cavern (Foggy Bank)
  8588: '026890081844D18AFD1795AA76FDE323', // Ruins of Abyd (Ruins of Abyd)
  8953: 'B1922B052C43414751DF2D992187A04F', // Sanctum of the Chosen (Secret area)
  12204: 'BA46A866C8472C7FB9BE9B8BFC7FA39B', // Tomb of Nephos (Valley of the Chosen)
  12218: '169B72859C4C1E7A39F698904E008359', // Tomb of the Eldritch Sun (Tomb of the Eldritch Sun)
  12268: 'BDFAB18E2040026D9651FAACD7D6E4E9', // Splendors of the Shattered Realm (Splendors of the Shattered Realm)
  12414: '1826070D254B267DBD9CF484D6F05544', // Tomb of the Heretic (Tomb of the Heretic)
  79434: '2BDC6EBBA34E2A36D89DE0A92953535A', // Voldur River (Voldur River)
  82655: 'AECF41653B447730D311F3AA0C4AC79F', // Den of the Lost (Den of the Lost)
  82664: 'CBE360374841041F12A12394CF43C633', // Spined Cove (Arkovian Foothills)
  82676: '590F8402CF4A43578BD48B9A8D70486B', // Barrowholm Mine (Barrowholm Mine)
  82738: '0D4709FE304727FCA53454B15D2864AF', // Ransacked Lighthouse (Ransacked Lighthouse)
  82909: '40FAFF5B0A4786DF51D45A8BCE8FB601', // Temple of the Three (Temple of the Three)
  83089: 'F6AABED18949EC841B2B50A02966821E', // Sandblown Ruins (Sandblown Ruins)
  84288: 'AD09565C27422B44826640AB36387B9B', // The Flooded Passage (Flooded Passage)
  84310: '84B8A500B8477680A2581A8C38149C71', // Ancient Grove (Ancient Grove)
  84359: '31029C40B34C4F49967D2F9598636308', // Desolate Wastes (Void's Edge)
  87727: '2AB3A28EE34C2ADFFF3E59AF411B9175', // Ruins of Utak Kunar (Ruins of Utak Kunar)
  88110: 'ED734B918E49A1312BE34F90D7D222E1', // Scarstone Depths (Scarstone)
  89049: '576655FE984B93C873F31BB9543537AA', // Village of Darkvale (Darkvale Village)
  89278: '5B3F3E757144EE4C6030C4B29C9E7737', // Aurora Pinnacle (Aurora Peaks)
  89467: 'C0244224B8475A0D4C726BB37079D2A5', // Crown Hill (Crown Hill)
  89776: '8D150A50BE4DAAED56B9398547564DAF', // Old Arkovia (Old Arkovia)
  89871: '89ED13C61149447787E5C390FF07126A', // Burrwitch Estates (Burrwitch Estates)
  90268: '36087FB4DB472EBE3120128F4BE917A5', // Sunward Spire (Sunward Spire)
  90563: 'DC084AD54E496805218BA78868D9096E', // Gloomwald (Gloomwald)
  90834: '8EFBDE967E45A63186F8F588980B7290', // Gates of Necropolis (Necropolis)
  90875: 'C167824A9346AC0449F4A2AF42B25266', // The Conflagration (The Conflagration)
  91142: '7D92E6B7934EF59944834A9A143B398A', // Port Valbury (Port Valbury)
  91145: 'F130148915401B81C11A3E9F44214129', // Frostveil Highlands (Frostveil Highlands)
  91304: '1CE947967F455AB6B2EEB5A860470389', // Tomb of the Watchers (Tomb of the Watchers)
  91463: '1C42E0543E456266C105F0894C320929', // Dread Wastes (Dread Wastes)
  91486: 'F6D2B6EFEE4892681011F195D9E344F6', // Cairan Docks (Cairan Docks)
  91592: '5110A7CA4C40CB8E15D236B4BA729B2D', // Stonerend Quarry (Stonerend Quarry)
  91897: '763A3C9D2444F602750BC2BAE51E3488', // Temple of Osyr (Temple of Osyr)
  92197: '743A9F98C34147430FE2B2AA57AEDB9B', // The Threshold Between (Temple of N'erf)
};

export const UID_TO_SHRINE = {};
for (const [key, hex] of Object.entries(SHRINE_UID)) UID_TO_SHRINE[hex] = Number(key);

// Shrines inside caves: the map object id of the world-map entrance that leads there.
export const CAVE_ENTRANCE = {
  1368: 246, 1515: 80, 1517: 296, 1538: 267, 1820: 140, 1852: 216, 1891: 123, 1927: 187, 1930: 373,
  1954: 372, 2036: 314, 2072: 98, 2089: 53, 7401: 114, 7406: 339, 7435: 282, 7505: 8871, 7546: 125,
  8953: 8947, 12204: 8568, 12218: 8576, 12414: 12316, 82655: 26, 82664: 207, 82676: 85, 82738: 70,
  82909: 155, 83089: 6374, 84288: 274, 84310: 44, 84359: 210, 88110: 84420, 91304: 348,
  91897: 6380, 92197: 91965,
};

export const GROUPS = [
  { key: 'a1', label: 'Act 1' },
  { key: 'a2', label: 'Act 2' },
  { key: 'a3', label: 'Act 3' },
  { key: 'a4', label: 'Act 4' },
  { key: 'a5', label: 'Act 5' },
  { key: 'a6', label: 'Act 6' },
  { key: 'fg', label: 'Forgotten Gods' },
  { key: 'foa', label: 'Fangs of Asterkarn' },
];
export const GROUP_NAMES = Object.fromEntries(GROUPS.map((g) => [g.key, g.label]));

export const DIFFS = [
  { key: 'normal', label: 'Normal' },
  { key: 'elite', label: 'Elite' },
  { key: 'ultimate', label: 'Ultimate' },
];

export const EXP_LABEL = { AoM: 'AoM', FG: 'FG', FoA: 'FoA' };

// No character shows more devotion points than this.
export const CAP = 55;

// The shrine exists on the difficulty and in the game as owned (`exp`: the
// expansions by key, true when owned).
export function availableWith(shrine, diff, exp) {
  if (shrine.req[diff] == null) return false;
  return !shrine.exp || !!(exp && exp[shrine.exp]);
}

export function doneOf(ch, diff) {
  return (ch && ch.done && ch.done[diff]) || {};
}

export function isDone(ch, diff, key) {
  return Object.prototype.hasOwnProperty.call(doneOf(ch, diff), key);
}

// [restored among the available shrines, available shrines] on one difficulty.
export function countDiff(ch, diff, exp) {
  let done = 0;
  let of = 0;
  for (const s of SHRINES) {
    if (!availableWith(s, diff, exp)) continue;
    of++;
    if (isDone(ch, diff, s.id)) done++;
  }
  return [done, of];
}

export function shrineCount(ch, diff) {
  return Object.keys(doneOf(ch, diff)).length;
}

// Campaign points are the restorations; the Crucible share is what the save's
// unlocked total leaves over (a synced character) or the hand-kept bonus.
export function devo(ch) {
  if (!ch) return { camp: 0, cruc: 0, total: 0, fromSave: false };
  let camp = 0;
  for (const d of DIFFS) camp += shrineCount(ch, d.key);
  const unlocked = ch.snap ? ch.snap.devotionUnlocked : undefined;
  const fromSave = unlocked != null && !!ch.link;
  const cruc = fromSave ? Math.max(0, unlocked - camp) : ch.bonus || 0;
  const total = Math.min(CAP, fromSave ? Math.max(unlocked, camp) : camp + cruc);
  return { camp, cruc, total, fromSave };
}
