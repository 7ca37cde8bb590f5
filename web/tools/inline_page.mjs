// Puts the page's style sheet and script into index.html (build step of
// scripts/build-web): a first visit then waits for no other file before
// the buttons work. Usage: node inline_page.mjs SITE_FOLDER
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const site = process.argv[2];
const html = readFileSync(join(site, "index.html"), "utf8");
const css = readFileSync(join(site, "style.css"), "utf8");
const js = readFileSync(join(site, "main.js"), "utf8");

// Text that would end the element early cannot be inlined as it stands.
if (/<\/style/i.test(css) || /<\/script|<!--/i.test(js)) throw new Error("style.css or main.js cannot be inlined");

const replaceOnce = (text, tag, by) => {
  if (text.split(tag).length !== 2) throw new Error(`index.html must hold ${tag} exactly once`);
  return text.replace(tag, () => by);
};
let page = replaceOnce(html, '<link rel="stylesheet" href="style.css">', `<style>\n${css}</style>`);
page = replaceOnce(page, '<script src="main.js"></script>', `<script>${js.trimEnd()}</script>`);
writeFileSync(join(site, "index.html"), page);
rmSync(join(site, "style.css"));
rmSync(join(site, "main.js"));
