// Start-up, once the tables, state, renderers, Sync and Game are defined:
// addresses and fonts, the state, then the first route.
import { $ } from './shared.js';
import { S, cleanState, load } from '../state/state.js';
import { applyAddresses, loadFonts } from './settings.js';
import { route } from './router.js';
import { setSyncMin } from '../sync/card.js';
import { showUnreadable } from '../state/rescue.js';
import { mergeDuplicates } from '../sync/duplicates.js';

loadFonts();
applyAddresses();
load();
showUnreadable();
cleanState();
mergeDuplicates();
$('#syncLayout').value = S.syncLayout || '';
setSyncMin(!!S.syncMin);
route();
