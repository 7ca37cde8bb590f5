#!/usr/bin/env bash
# Bundles the page's TypeScript modules for the node tests (build-web/test).
set -euo pipefail
cd "$(dirname "$0")/.."
for m in webhid_transport core_queue status_log; do
  npx esbuild "src/$m.ts" --format=esm --platform=node --log-level=warning \
    --outfile="../build-web/test/$m.mjs"
done
