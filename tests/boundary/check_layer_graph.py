"""The forms layer's targets use each other without a cycle, and in layers.

Reads the graph the build writes ("target: dep;dep;..."), keeps the layer's
own targets, and fails on a cycle, on a use that goes the wrong way, or on a
folder that has no rank.
"""
import sys

# The layer's folders in layers: the one statement of which may use which. A
# folder uses only those of lower rank (their public and native headers);
# equal ranks stand side by side and do not use each other.
RANK = {
    # The values, errors and dispatch everything rests on; and the decoder,
    # standard C++ that uses nothing.
    "runtime": 0,
    "bmp": 0,
    # Settings, the registry, the task bar, and the CPU count.
    "system": 1,
    # Reading pictures, in threads as many as the system's CPUs.
    "pictures": 2,
    # Controls, whose views show pictures.
    "controls": 3,
    # Windows, made of controls.
    "forms": 4,
}


def folder(name):
    """The folder a target of the layer stands for; None for any other target."""
    if not name.startswith("pixmora_"):
        return None
    name = name.removeprefix("pixmora_")
    for suffix in ("_native", "_internal"):
        name = name.removesuffix(suffix)
    return name


def main(path):
    graph = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            target, _, uses = line.partition(":")
            graph[folder(target.strip())] = {folder(u) for u in uses.strip().split(";")} - {None}
    faults = [f"{name} has no rank" for name in sorted(set(graph).union(*graph.values()) - set(RANK))]
    for target, uses in graph.items():
        for used in uses:
            if used not in RANK or target not in RANK:
                continue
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
