// A wall clock that stands still, preloaded into node before palaver.js (node --require):
// the time it tells and the draws it seeds from the second are then those of the Linux
// build under tests/frozen.cpp. The steady clock (process.hrtime, performance.now) is left
// running, as there, so that a wait for the next second still ends.
'use strict';
const frozen = Number(process.env.PALAVER_FROZEN || 1798117620) * 1000;  // Thursday, 24 December 2026, 13:07:00 UTC
Date.now = () => frozen;
