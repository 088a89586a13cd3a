<?php
namespace App;

/**
 * Imports the rows.
 * @param string $file The file to read
 * @param $mode
 * @param int
 * @return array
 */
function import_rows($file, array $rows = [])
{
    global $config;
    // read it
    $items[0] = $_GET['x'];
    $items = $this->load($file) ?: [];
    $text = "one
two";
    $doc = <<<EOT
a
b
EOT;
    $obj = new \DateTime();
    $reader = new Reader($file);
    if ($file == '' || !is_file($file)) {
        throw new Exception('no file');
    }
    foreach ($rows as $row) {
        var_dump($row);
        preg_match('/x/', $row);
        Helper::clean($row);
        $reader?->read()->close();
    }
    while ($i < 10) $i++;
    try {
        echo $a ? 1 : 2;
    } catch (Exception $e) {
    }
    return $items;
}

function getter(): ?int
{
    return;
}

/**
 * @return int
 * @return string
 */
function setter()
{
    return count($x) + 1;
}
