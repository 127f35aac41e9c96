"""The forms layer's targets use each other without a cycle, and in layers.

Reads the graph the build writes ("target: dep;dep;..."), keeps the layer's
own targets, and fails on a cycle or on a use that goes the wrong way.
"""
import sys

# A target may use only those of lower rank; equal ranks stand side by side.
RANK = {"runtime": 0, "bmp": 0, "system": 1, "pictures": 2, "controls": 3, "forms": 4}
# Pictures uses the system's CPU count, controls show pictures: above them.


def folder(name):
    name = name.removeprefix("pixmora_")
    for suffix in ("_native", "_internal"):
        name = name.removesuffix(suffix)
    return name if name in RANK else None


def main(path):
    graph = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            target, _, uses = line.partition(":")
            graph[folder(target.strip())] = {folder(u) for u in uses.strip().split(";")} - {None}
    faults = []
    for target, uses in graph.items():
        for used in uses:
            if RANK[used] >= RANK[target] and used != target:
                faults.append(f"{target} uses {used}, which is not below it")
    # Ranks that only go down cannot close a cycle; check it all the same.
    state = {}

    def visit(node, trail):
        if state.get(node) == "open":
            faults.append("cycle: " + " -> ".join(trail + [node]))
            return
        if state.get(node) == "done":
            return
        state[node] = "open"
        for used in sorted(graph.get(node, ())):
            visit(used, trail + [node])
        state[node] = "done"

    for node in sorted(graph):
        visit(node, [])
    for fault in faults:
        print(fault)
    if not faults:
        print("the layer's targets form layers without a cycle:")
        for target in sorted(graph, key=RANK.get):
            print(f"  {target}: {', '.join(sorted(graph[target])) or '-'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
