#!/usr/bin/env bash
# Validates the metainfo offline. The project has no web site, so the file names no homepage;
# newer validators warn that one is missing, which a packager who hosts one mends by adding it.
# That one finding is lowered to a note where the validator knows it; everything else counts.
set -euo pipefail
metainfo="$1"
relaxed=(--override=url-homepage-missing=info)
answer=$(appstreamcli validate --no-net "${relaxed[@]}" "$metainfo" 2>&1) || true
if grep -q 'is not recognized' <<<"$answer"; then
    relaxed=()
fi
appstreamcli validate --no-net "${relaxed[@]}" "$metainfo"
