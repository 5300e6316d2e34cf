"""The studio's page made whole: the engine's module and the page's own
script in one inline script, the style inline, and a Content-Security-Policy
that allows that script and style (by their hashes) and WebAssembly, and
nothing else: no request leaves the page.

    python3 page.py PAGE.html MODULE.js OUT.html
"""
import base64
import hashlib
import sys


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii") + "'"


def main():
    template, module_path, out_path = sys.argv[1:4]
    with open(template, encoding="utf-8") as f:
        page = f.read()
    with open(module_path, encoding="utf-8") as f:
        module = f.read()
    if "</script" in module.lower() or "<!--" in module:
        sys.exit("page.py: the module holds text that would end the inline script")
    # The module takes its WebAssembly from the data: address inside it; with
    # fetch out of its sight it decodes it in place instead of fetching it.
    wrapped = (
        "const pexmoorStudio = (() => {\nconst fetch = undefined;\n"
        + module.strip()
        + "\nreturn pexmoorStudio;\n})();"
    )
    page = page.replace("// @MODULE@", wrapped, 1)
    script = page[page.index("<script>") + len("<script>") : page.index("</script>")]
    style = page[page.index("<style>") + len("<style>") : page.index("</style>")]
    policy = (
        "default-src 'none'; script-src " + digest(script) + " 'wasm-unsafe-eval'; worker-src blob:; style-src " + digest(style)
        + "; base-uri 'none'; form-action 'none'"
    )
    page = page.replace("@POLICY@", policy, 1)
    with open(out_path, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
