// A program run under node sees the process's environment (as a native one would).
Module['preRun'] = (Module['preRun'] || []).concat(function() {
  for (var name in process.env) ENV[name] = process.env[name];
});
