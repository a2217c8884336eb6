"""Checks that an exported classifier answers in OpenCV as the torch network does."""
import sys
import cv2
import numpy as np
import torch
import export
import train_classifier as tc

net, out_dir, data = sys.argv[1:4]
spec = tc.NETWORKS[net]
model = export.SmallClassifier(spec["widths"], spec["strides"], spec["classes"])
model.load_state_dict(torch.load(f"/tmp/{net}.pt"))
model.eval()
folder = f"{out_dir}/{spec['folder']}"
cvnet = cv2.dnn.readNet(f"{folder}/{spec['weights']}", f"{folder}/mobilenet_v2_deploy.prototxt")
x = np.load(data)["x"][:8]
worst = 0
for img in x:
    bgr = cv2.cvtColor(img, cv2.COLOR_GRAY2BGR) if img.ndim == 2 else img
    blob = cv2.dnn.blobFromImage(bgr, spec["scale"], (spec["side"], spec["side"]), spec["mean"], False, False)
    cvnet.setInput(blob)
    a = cvnet.forward().ravel()
    with torch.no_grad():
        b = torch.softmax(model(tc.batch_tensor(img[None], spec, None, False)), 1).numpy().ravel()
    worst = max(worst, float(np.abs(a - b).max()))
print("largest difference of class scores:", worst)
