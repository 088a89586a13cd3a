<?php
function broken() {
    $s = "never closed;
    /* open comment
}
