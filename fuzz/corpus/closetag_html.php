<?php
function render($items) {
    foreach ($items as $item) {
        echo htmlspecialchars($item);
    }
}
?>
