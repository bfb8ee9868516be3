# Sourced by the browser build's scripts: the environment Debian's Emscripten needs to run.
# Its JavaScript optimiser loads Debian's acorn, which a node from elsewhere does not search.
acorn_dir=$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/nodejs/acorn$' || true)
if [ -n "$acorn_dir" ]; then
  export NODE_PATH="$(dirname "$acorn_dir")${NODE_PATH:+:$NODE_PATH}"
fi
unset acorn_dir
