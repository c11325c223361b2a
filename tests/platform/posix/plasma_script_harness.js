// Runs a recorded desktop script the way the Plasma shell would, against two
// stand-in desktops, and prints what it did to them, one line per change:
// desktop number, what was set, the value.
"use strict";
const fs = require("fs");

const script = fs.readFileSync(process.argv[2], "utf8");
const changes = [];
function desktops() {
    return [0, 1].map((number) => ({
        set wallpaperPlugin(value) { changes.push([number, "plugin", value]); },
        set currentConfigGroup(value) { changes.push([number, "group", value.join("/")]); },
        writeConfig(key, value) { changes.push([number, key, String(value)]); },
    }));
}
new Function("desktops", script)(desktops);
for (const change of changes) console.log(change.join("\t"));
