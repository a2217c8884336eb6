"""Trains one of the page classifiers on a generated set and exports it.

    /usr/bin/python3 train_classifier.py NETWORK TRAIN.npz HELD.npz OUT_DIR [EPOCHS]

Writes the Caffe files below OUT_DIR at the network's place in the model tree and prints the
held-out confusion table. Fixed seeds; CPU only.
"""

import json
import os
import sys
import time

# Worker threads that wait passively: on a shared, oversubscribed machine spinning threads burn
# the time slices the other threads of the same step need (measured: about 7 times slower).
os.environ.setdefault("OMP_WAIT_POLICY", "PASSIVE")

import numpy as np
import torch
import torch.nn.functional as F

import export

# Per network: folder, weights file, input side, value scale, per-channel mean, classes, layers,
# training crop side (the networks are fully convolutional up to the global pooling, so they
# train on crops and run on the whole input).
NETWORKS = {
    "rotation": dict(folder="system/MobieNetRotate", weights="Caffe_MobileNet_V2_Rotate.caffemodel", side=512,
                     scale=0.017, mean=(241.9, 241.564, 241.591), classes=4,
                     widths=(16, 24, 32, 48, 64, 64), strides=(2, 2, 2, 2, 2, 1), crop=160),
    "pagetype": dict(folder="PluginsConfig/AdvancedPlugin/CaffeType", weights="MobileNet_V2_Classify_iter_20000.caffemodel",
                     side=224, scale=0.017, mean=(232.56367497, 233.57957314, 234.59433003), classes=5,
                     widths=(12, 24, 32, 48, 64), strides=(2, 2, 2, 2, 2), crop=224),
    "pagenumber": dict(folder="PluginsConfig/AdvancedPlugin/CaffeModel", weights="mobilenet_v2_96_pageNum_iter_20000.caffemodel",
                       side=96, scale=0.00392157, mean=(200.096, 200.096, 200.096), classes=2,
                       widths=(16, 32, 48, 64), strides=(2, 2, 2, 1), crop=96,
                       # A false page number is worse than a missed one: the search then reports
                       # a word of the text as the page's number.
                       class_weights=(1.0, 0.6)),
}


def batch_tensor(x, net_config, rng, train):
    """uint8 images (N, H, W) or (N, H, W, 3) -> normalised float blob (N, 3, H, W)."""
    if train and net_config["crop"] < x.shape[1]:
        # Crop first: the networks train on crops of their input (see NETWORKS).
        c = net_config["crop"]
        oy, ox = rng.integers(0, x.shape[1] - c + 1), rng.integers(0, x.shape[2] - c + 1)
        x = x[:, oy:oy + c, ox:ox + c]
    t = torch.from_numpy(np.ascontiguousarray(x)).float()
    if t.dim() == 3:
        t = t.unsqueeze(1).expand(-1, 3, -1, -1)
    else:
        t = t.permute(0, 3, 1, 2)
    if train:
        # Paper tone and ink colour: each channel darkened a little towards a tint.
        tint = torch.from_numpy(rng.uniform(0.8, 1.0, size=(t.shape[0], 3, 1, 1))).float()
        tint[torch.from_numpy(rng.random(t.shape[0]) < 0.4)] = 1.0
        t = t * tint
    mean = torch.tensor(net_config["mean"]).view(1, 3, 1, 1)
    return ((t - mean) * net_config["scale"]).contiguous()


def evaluate(model, x, y, net_config, classes):
    model.eval()
    conf = np.zeros((classes, classes), dtype=int)
    with torch.no_grad():
        for i in range(0, len(x), 32):
            p = model(batch_tensor(x[i:i + 32], net_config, None, False)).argmax(1).numpy()
            for a, b in zip(y[i:i + 32], p):
                conf[a, b] += 1
    return conf


def main():
    net, train_path, held_path, out_dir = sys.argv[1:5]
    epochs = int(sys.argv[5]) if len(sys.argv) > 5 else 6
    # An epoch here is a fixed number of steps over a fresh shuffle, so the training time does
    # not grow with the size of the generated set.
    steps_per_epoch = int(os.environ.get("TRAIN_STEPS", "100"))
    net_config = NETWORKS[net]
    torch.manual_seed(22)
    rng = np.random.default_rng(22)
    torch.set_num_threads(int(os.environ.get("TRAIN_THREADS", "3")))
    train, held = np.load(train_path), np.load(held_path)
    xt, yt, xh, yh = train["x"], train["y"], held["x"], held["y"]
    model = export.SmallClassifier(net_config["widths"], net_config["strides"], net_config["classes"])
    opt = torch.optim.AdamW(model.parameters(), lr=3e-3, weight_decay=1e-4)
    batch = int(os.environ.get("TRAIN_BATCH", "24"))
    steps = epochs * steps_per_epoch
    sched = torch.optim.lr_scheduler.OneCycleLR(opt, max_lr=3e-3, total_steps=steps, pct_start=0.15)
    start = time.time()
    step = 0
    for epoch in range(epochs):
        model.train()
        order = rng.permutation(len(xt))
        total = 0.0
        for i in range(0, steps_per_epoch * batch, batch):
            idx = np.sort(order[i % (len(order) - batch):][:batch])
            xb = batch_tensor(xt[idx], net_config, rng, True)
            weights = torch.tensor(net_config["class_weights"]) if "class_weights" in net_config else None
            loss = F.cross_entropy(model(xb), torch.from_numpy(yt[idx]).long(), weight=weights, label_smoothing=0.05)
            opt.zero_grad()
            loss.backward()
            opt.step()
            sched.step()
            step += 1
            total += loss.item()
        print(f"epoch {epoch + 1}/{epochs} loss {total / steps_per_epoch:.3f} ({time.time() - start:.0f} s)",
              flush=True)
    held_count = int(os.environ.get("HELD_COUNT", len(xh)))
    xh, yh = xh[:held_count], yh[:held_count]
    conf = evaluate(model, xh, yh, net_config, net_config["classes"])
    print("confusion (rows truth, columns answer):\n", conf)
    folder = os.path.join(out_dir, net_config["folder"])
    model.export(net, net_config["side"], net_config["side"], os.path.join(folder, net_config["weights"]),
                 os.path.join(folder, "mobilenet_v2_deploy.prototxt"), os.path.join("/tmp", f"export-{net}"))
    record = {"network": net, "train": train_path, "train_count": int(len(xt)), "held_count": int(len(xh)),
              "epochs": epochs, "steps_per_epoch": steps_per_epoch, "batch": batch,
              "crop": net_config["crop"], "seed": 22, "seconds": round(time.time() - start),
              "held_accuracy": float(np.trace(conf) / conf.sum()), "confusion": conf.tolist(),
              "torch": torch.__version__}
    with open(os.path.join(out_dir, f"{net}.record.json"), "w") as f:
        json.dump(record, f, indent=1)
    torch.save(model.state_dict(), os.path.join("/tmp", f"{net}.pt"))


if __name__ == "__main__":
    main()
