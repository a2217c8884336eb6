"""Checks that an exported classifier answers in OpenCV as the torch network does."""
import sys
import cv2
import numpy as np
import torch
import export
import train_classifier as tc

net, out_dir, data = sys.argv[1:4]
net_config = tc.NETWORKS[net]
model = export.SmallClassifier(net_config["widths"], net_config["strides"], net_config["classes"])
model.load_state_dict(torch.load(f"/tmp/{net}.pt"))
model.eval()
folder = f"{out_dir}/{net_config['folder']}"
cvnet = cv2.dnn.readNet(f"{folder}/{net_config['weights']}", f"{folder}/mobilenet_v2_deploy.prototxt")
x = np.load(data)["x"][:8]
worst = 0
for img in x:
    bgr = cv2.cvtColor(img, cv2.COLOR_GRAY2BGR) if img.ndim == 2 else img
    blob = cv2.dnn.blobFromImage(bgr, net_config["scale"], (net_config["side"], net_config["side"]), net_config["mean"], False, False)
    cvnet.setInput(blob)
    a = cvnet.forward().ravel()
    with torch.no_grad():
        b = torch.softmax(model(tc.batch_tensor(img[None], net_config, None, False)), 1).numpy().ravel()
    worst = max(worst, float(np.abs(a - b).max()))
print("largest difference of class scores:", worst)
