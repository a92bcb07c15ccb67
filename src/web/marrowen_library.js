// The JavaScript halves of the web front end's calls (web_terminal.cpp, web_clock.cpp,
// web_score_files.cpp), linked into the game's module. The page (marrowen-page.js) supplies
// Module.marrowenShow, marrowenTakeKeys and marrowenWaitForKeys. A call that fails leaves the
// reason in Module.marrowenProblem and returns 0; marrowen_take_problem hands it over.
'use strict';

mergeInto(LibraryManager.library, {
  $marrowenDescribe: function(error) {
    return (error && error.message) ? error.message : String(error);
  },

  $marrowenSync__deps: ['$FS', '$marrowenDescribe'],
  // Loads the folder from the browser's storage (populate true) or stores it there; resolves to
  // the reason it could not, or ''.
  $marrowenSync: function(populate) {
    return new Promise((done) => FS.syncfs(populate, (error) => {
      done(error ? marrowenDescribe(error) : '');
    }));
  },

  marrowen_show: function(bytes, size) {
    // The widget parses later: the bytes are copied.
    Module.marrowenShow(HEAPU8.slice(bytes, bytes + size));
  },

  marrowen_line_wanted: function() {
    Module.marrowenLineWanted();
  },

  marrowen_game_over: function(status) {
    Module.marrowenGameOver(status);
  },

  marrowen_take_keys: function(buffer, room) {
    return Module.marrowenTakeKeys(HEAPU8.subarray(buffer, buffer + room));
  },

  marrowen_wait_for_keys: function(waitMs) {
    return Asyncify.handleAsync(() => Module.marrowenWaitForKeys(waitMs));
  },

  marrowen_seconds_since_midnight: function() {
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
        now.getMilliseconds() / 1000;
  },

  marrowen_today: function() {
    const now = new Date();
    return now.getFullYear() * 10000 + (now.getMonth() + 1) * 100 + now.getDate();
  },

  marrowen_open_storage__deps: ['$FS', '$IDBFS', '$marrowenDescribe', '$marrowenSync'],
  marrowen_open_storage: function(folder) {
    return Asyncify.handleAsync(async () => {
      const path = UTF8ToString(folder);
      FS.mkdir(path);
      FS.chdir(path);
      if (typeof indexedDB === 'undefined' || indexedDB === null) {
        Module.marrowenProblem = 'this browser keeps no storage for the page';
        return 0;
      }
      try {
        FS.mount(IDBFS, {}, path);
        FS.chdir(path);
      } catch (error) {
        Module.marrowenProblem = marrowenDescribe(error);
        return 0;
      }
      Module.marrowenProblem = await marrowenSync(true);
      return Module.marrowenProblem ? 0 : 1;
    });
  },

  marrowen_lock_scores__deps: ['$marrowenDescribe', '$marrowenSync'],
  marrowen_lock_scores: function(load) {
    return Asyncify.handleAsync(async () => {
      if (typeof navigator !== 'undefined' && navigator.locks) {
        try {
          // The lock is held until the promise given to request() settles: its resolve is kept
          // for marrowen_unlock_scores.
          await new Promise((granted, refused) => {
            const hold = () => new Promise((release) => {
              Module.marrowenReleaseScores = release;
              granted();
            });
            navigator.locks.request('marrowen-high-scores', hold).catch(refused);
          });
        } catch (error) {
          Module.marrowenProblem = marrowenDescribe(error);
          return 0;
        }
      }
      if (!load) return 1;
      // Another tab may have saved a game while this one waited.
      const problem = await marrowenSync(true);
      if (!problem) return 1;
      Module.marrowenProblem = `the browser's storage cannot be read: ${problem}`;
      _marrowen_unlock_scores();
      return 0;
    });
  },

  marrowen_unlock_scores: function() {
    const release = Module.marrowenReleaseScores;
    Module.marrowenReleaseScores = null;
    if (release) release();
  },

  marrowen_store_scores__deps: ['$marrowenSync'],
  marrowen_store_scores: function() {
    return Asyncify.handleAsync(async () => {
      Module.marrowenProblem = await marrowenSync(false);
      return Module.marrowenProblem ? 0 : 1;
    });
  },

  marrowen_take_problem: function(text, room) {
    const problem = Module.marrowenProblem || '';
    Module.marrowenProblem = '';
    stringToUTF8(problem, text, room);
  },
});
