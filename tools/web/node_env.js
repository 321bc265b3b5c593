// Linked before the web build's programs that run under node: they see the environment node was
// started with (TOVREN_CONTENT, HOME, TMPDIR ...), as a native program would.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  for (var key in process.env) ENV[key] = process.env[key];
});
